#pragma once
// The novel-workspace services every project session builds at open. The
// store cannot name the feature, so start-up hands the factory over as an
// override of projectWorkspaceServicesProvider.
#include "core/state/provider.h"

namespace zelk {

ProviderOverride appWorkspaceServicesOverride();

}  // namespace zelk
