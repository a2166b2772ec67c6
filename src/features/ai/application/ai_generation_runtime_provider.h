#pragma once
// The open project's generation runtime: one per open session, kept while
// the session is open whoever watches it, shut down when the session starts
// to close or another takes its place. None while no session is open.
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/ai/application/ai_generation_runtime.h"

#include <memory>

namespace zelk {

AiGenerationRuntimeSetup defaultAiGenerationRuntimeSetup(Ref ref);
QCoro::Task<std::shared_ptr<AiGenerationRuntime>> loadAiGenerationRuntime(Ref ref);

// The credential store, system timers and clock, the app's download folder.
inline const Provider<AiGenerationRuntimeSetup> aiGenerationRuntimeSetupProvider{"aiGenerationRuntimeSetupProvider",
                                                                                 defaultAiGenerationRuntimeSetup};

inline const FutureProvider<std::shared_ptr<AiGenerationRuntime>> aiGenerationRuntimeProvider{
    "aiGenerationRuntimeProvider", loadAiGenerationRuntime};

}  // namespace zelk
