/*
 * Holds the workspace's section choices as shared state, starting from a default-constructed
 * WorkspaceSectionState.
 */
#pragma once
#include "core/state/notifier.h"
#include "features/workspace/domain/workspace_section_state.h"

namespace zelk {

inline const StateProvider<WorkspaceSectionState> workspaceSectionProvider{
    "workspaceSectionProvider", [](Ref) { return WorkspaceSectionState{}; }};

}  // namespace zelk
