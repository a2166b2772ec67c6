#pragma once
#include "core/platform/timer_source.h"
#include "core/state/provider.h"

namespace zelk {

TimerSource* systemLayoutSaveTimers(Ref ref);

// The timers that delay a layout write; tests give a fake source.
inline const Provider<TimerSource*> layoutSaveTimerSourceProvider{"layoutSaveTimerSourceProvider",
                                                                  systemLayoutSaveTimers};

}  // namespace zelk
