#pragma once
#include "core/state/provider.h"

#include <memory>

namespace zelk {

class ProjectSession;
class ProviderContainer;

// The open session, watched: null while none is open or one is opening.
std::shared_ptr<ProjectSession> openProjectSession(Ref ref);
// The open session as it is now, not watched: null while none is open or one
// is opening.
std::shared_ptr<ProjectSession> readOpenProjectSession(ProviderContainer& providers);
std::shared_ptr<ProjectSession> readOpenProjectSession(const Ref& ref);

}  // namespace zelk
