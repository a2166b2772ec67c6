#pragma once
// The clock that stamps what the user makes and changes in a project;
// tests set a fixed one.
#include "core/state/provider.h"
#include "core/time/clock.h"

namespace zelk {

inline const Provider<const Clock*> projectClockProvider{"projectClockProvider",
                                                          [](Ref) -> const Clock* { return &SystemClock::instance(); }};

}  // namespace zelk
