#pragma once
// The novel-workspace services every project session builds at open. The
// store cannot name the feature, so start-up hands the factory over as an
// override of projectWorkspaceServicesProvider.
#include "core/state/provider.h"

#include <memory>

namespace zelk {

class ProjectWorkspaceServices;
struct ProjectSessionScope;

ProviderOverride appWorkspaceServicesOverride();

// The session's factory; the deletion's last step is the character
// repository's delete over the session's package. It first settles what
// novel imports killed part way left in the package.
std::unique_ptr<ProjectWorkspaceServices> createNovelWorkspaceServices(const ProjectSessionScope& scope);

}  // namespace zelk
