#pragma once
// Where the splash screen gets its one-shot timer, so tests can end the
// wait without waiting.
#include <functional>
#include <memory>

namespace zelk {

// A started timer; destroying it cancels it.
class SplashTimer {
 public:
  virtual ~SplashTimer() = default;
};

class SplashTimerSource {
 public:
  virtual ~SplashTimerSource() = default;
  // Calls `onElapsed` once, `milliseconds` from now, on the UI thread,
  // unless the returned timer is destroyed first.
  virtual std::unique_ptr<SplashTimer> startOneShot(int milliseconds, std::function<void()> onElapsed) = 0;

  // The real timers of the event loop.
  static SplashTimerSource& system();
};

}  // namespace zelk
