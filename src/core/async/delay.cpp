/*
 * Bridges a single-shot timer to a coroutine: the callback keeps a copy of the completer, and
 * completing it resumes the suspended frame.
 */
#include "core/async/delay.h"

#include "core/async/completer.h"
#include "core/platform/timer_source.h"

namespace zelk::async {

QCoro::Task<void> delay(std::chrono::milliseconds duration, TimerSource& timers) {
  Completer<void> elapsed;
  timers.startSingleShot(duration, [elapsed] { elapsed.complete(); });
  co_await elapsed.future();
}

QCoro::Task<void> delay(std::chrono::milliseconds duration) { return delay(duration, TimerSource::system()); }

}  // namespace zelk::async
