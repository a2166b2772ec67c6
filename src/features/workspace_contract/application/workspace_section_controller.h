#pragma once
// The active section per workspace kind behind `workspaceSectionProvider`,
// for the whole run: closing or switching projects leaves it alone.
#include "core/state/notifier.h"
#include "features/workspace_contract/domain/workspace_section_state.h"

namespace zelk {

class WorkspaceSectionController final : public Notifier<WorkspaceSectionState> {
 public:
  WorkspaceSectionState build() override { return {}; }

  // The only way to change a section; the label is stored canonical.
  void activate(WorkspaceKind kind, const QString& label) { setState(state().activate(kind, label)); }
};

inline const NotifierProvider<WorkspaceSectionController> workspaceSectionProvider{"workspaceSectionProvider"};

}  // namespace zelk
