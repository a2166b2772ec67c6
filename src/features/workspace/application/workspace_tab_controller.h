#pragma once
// The workspace's open tabs behind `workspaceTabsProvider`. The desktop
// shell closes tabs from the keyboard and the tab strip activates and closes
// them; the status bar names the active one.
#include "core/state/notifier.h"
#include "features/workspace/domain/workspace_tabs_state.h"

namespace zelk {

class WorkspaceTabController final : public Notifier<WorkspaceTabsState> {
 public:
  WorkspaceTabsState build() override { return {}; }

  // Adds the tab at the end, or finds the one with its id, and shows it.
  void open(const WorkspaceTab& tab);
  // The tab now at the closed one's place (the last one when it was last)
  // takes over when the active tab closes. An unknown id changes nothing.
  void close(const QString& tabId);
  // Only that tab stays, active; an unknown id closes every tab.
  void closeOthers(const QString& tabId);
  void activate(const QString& tabId);
};

inline const NotifierProvider<WorkspaceTabController> workspaceTabsProvider{"workspaceTabsProvider"};

}  // namespace zelk
