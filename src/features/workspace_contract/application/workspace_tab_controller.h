#pragma once
// The workspace's open tabs behind `workspaceTabsProvider`, for the whole
// run (tabs are never stored). The tab sync keeps them in step with the
// selection; the desktop shell's strip and keys activate and close them.
#include "core/state/notifier.h"
#include "features/workspace_contract/domain/workspace_tabs_state.h"

namespace zelk {

class WorkspaceTabController final : public Notifier<WorkspaceTabsState> {
 public:
  WorkspaceTabsState build() override { return {}; }

  // Appends the tab unless one with its id is open (that one keeps its
  // title), and makes it active.
  void open(const WorkspaceTab& tab);
  // An id that is not open changes nothing.
  void activate(const QString& id);
  void deactivate();
  // When the active tab closes, the tab now at its place takes over (the
  // last one when it was last). An id that is not open changes nothing.
  void close(const QString& id);
  // Only that tab stays, active; an id that is not open closes every tab.
  void closeOthers(const QString& id);
  void closeAll();
  // Nothing when the tab is not open or already has that title.
  void retitle(const QString& id, const QString& title);
};

inline const NotifierProvider<WorkspaceTabController> workspaceTabsProvider{"workspaceTabsProvider"};

}  // namespace zelk
