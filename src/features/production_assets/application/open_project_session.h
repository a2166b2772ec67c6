#pragma once
#include "core/state/provider.h"

#include <memory>

namespace zelk {

class ProjectSession;

// The open session, watched: null while none is open or one is opening.
std::shared_ptr<ProjectSession> openProjectSession(Ref ref);

}  // namespace zelk
