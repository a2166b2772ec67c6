#pragma once
#include <chrono>
#include <qcoro/qcorotask.h>

namespace zelk {
class TimerSource;
}

namespace zelk::async {

// Resumes the awaiting coroutine after `duration`, measured by `timers`
// (tests pass a fake source and move its time).
QCoro::Task<void> delay(std::chrono::milliseconds duration, TimerSource& timers);
// The same on the application's real timers.
QCoro::Task<void> delay(std::chrono::milliseconds duration);

}  // namespace zelk::async
