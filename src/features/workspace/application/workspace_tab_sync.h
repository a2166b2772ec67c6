#pragma once
// Keeps the workspace tabs in step with the selection while a shell watches
// it. The tabs follow the selection once the workspace screens land; until
// then it has nothing to keep in step.
#include "core/state/provider.h"

namespace zelk {

inline const Provider<bool> workspaceTabSyncProvider{"workspaceTabSyncProvider", [](Ref) { return true; }};

}  // namespace zelk
