#pragma once
// Where timers come from, so that tests can move time by hand. All timers
// fire on the UI thread.
#include <chrono>
#include <functional>
#include <memory>

namespace zelk {

class TimerSource {
 public:
  using TimerId = int;
  virtual ~TimerSource() = default;
  // Calls `callback` once after `delay`, unless cancelled first.
  virtual TimerId startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
  // Cancelling a timer that has fired or was never started does nothing.
  virtual void cancel(TimerId id) = 0;

  // The real timers of the running application.
  static TimerSource& system();
};

// Qt timers owned by the application object, so none outlives it.
class SystemTimerSource final : public TimerSource {
 public:
  SystemTimerSource();
  ~SystemTimerSource() override;
  TimerId startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;

 private:
  struct Timers;
  std::unique_ptr<Timers> m_timers;
};

}  // namespace zelk
