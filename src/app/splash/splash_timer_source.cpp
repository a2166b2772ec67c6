#include "app/splash/splash_timer_source.h"

#include <QTimer>

namespace zelk {

namespace {

class QtSplashTimer final : public SplashTimer {
 public:
  QtSplashTimer(int milliseconds, std::function<void()> onElapsed) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The callback may destroy this timer (the splash leaves): call a copy,
    // so nothing it needs goes away while it runs.
    QObject::connect(&m_timer, &QTimer::timeout, [callback = std::move(onElapsed)] {
      const std::function<void()> call = callback;
      call();
    });
    m_timer.start(milliseconds);
  }

 private:
  QTimer m_timer;
};

class QtSplashTimerSource final : public SplashTimerSource {
 public:
  std::unique_ptr<SplashTimer> startOneShot(int milliseconds, std::function<void()> onElapsed) override {
    return std::make_unique<QtSplashTimer>(milliseconds, std::move(onElapsed));
  }
};

}  // namespace

SplashTimerSource& SplashTimerSource::system() {
  static QtSplashTimerSource source;
  return source;
}

}  // namespace zelk
