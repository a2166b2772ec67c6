#pragma once
// The background job queue of the open project session, or null while no
// project is open. The pointer shares ownership of the session, so a queue
// in hand stays valid (though disposed) after its project closed.
#include "core/state/provider.h"

#include <memory>

namespace zelk {

class BackgroundJobQueue;

std::shared_ptr<BackgroundJobQueue> currentProjectJobQueueOf(Ref ref);

inline const Provider<std::shared_ptr<BackgroundJobQueue>> currentProjectJobQueueProvider{
    "currentProjectJobQueueProvider", currentProjectJobQueueOf};

}  // namespace zelk
