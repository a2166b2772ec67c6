#pragma once
// The centre pane's screens and flows for each asset kind, from the features
// that own the kinds: what the app hands every WorkspacePanel it builds.
#include "features/workspace/presentation/workspace_screens.h"

namespace zelk {

WorkspaceScreens defaultWorkspaceScreens(WorkspaceNavigation navigation = {});

}  // namespace zelk
