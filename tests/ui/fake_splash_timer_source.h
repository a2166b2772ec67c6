#pragma once
#include "app/splash/splash_timer_source.h"

#include <memory>
#include <vector>

namespace zelk::testing {

// Timers that run only when the test says so.
class FakeSplashTimerSource final : public SplashTimerSource {
 public:
  struct Started {
    int milliseconds = 0;
    std::function<void()> onElapsed;
    bool cancelled = false;
  };

  std::unique_ptr<SplashTimer> startOneShot(int milliseconds, std::function<void()> onElapsed) override {
    auto record = std::make_shared<Started>(Started{milliseconds, std::move(onElapsed), false});
    started.push_back(record);
    return std::make_unique<Handle>(record);
  }

  // Fires timer `index` as the event loop would, unless it was cancelled.
  void fire(std::size_t index = 0) {
    const std::shared_ptr<Started> record = started.at(index);
    if (!record->cancelled) record->onElapsed();
  }

  std::vector<std::shared_ptr<Started>> started;

 private:
  class Handle final : public SplashTimer {
   public:
    explicit Handle(std::shared_ptr<Started> record) : m_record(std::move(record)) {}
    ~Handle() override { m_record->cancelled = true; }

   private:
    std::shared_ptr<Started> m_record;
  };
};

}  // namespace zelk::testing
