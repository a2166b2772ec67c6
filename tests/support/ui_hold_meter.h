#pragma once
// The longest the event loop went without turning, while counting: a tick
// every few milliseconds, and the widest gap between two.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace zelk::testing {

class UiHoldMeter {
 public:
  UiHoldMeter() {
    m_timer.setInterval(2);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (m_counting) m_longest = std::max(m_longest, m_sinceTick.elapsed());
      m_sinceTick.restart();
    });
    m_sinceTick.start();
    m_timer.start();
  }
  // The test's own checks (a sqlite3 shell read) do not count.
  template <typename Check>
  auto aside(Check check) {
    m_counting = false;
    auto result = check();
    m_sinceTick.restart();
    m_counting = true;
    return result;
  }
  qint64 longestMs() const { return m_longest; }

 private:
  QTimer m_timer;
  QElapsedTimer m_sinceTick;
  bool m_counting = true;
  qint64 m_longest = 0;
};

// A wait for a flush, on the window's thread or behind a lock another
// thread holds across one, holds it for the flush's delay. Under the
// sanitizers on a loaded machine the building of a screen alone comes near
// 250 ms, so the bound there only stays under a delay of 500 ms.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kLongestUiHoldMs = 450;
#else
inline constexpr qint64 kLongestUiHoldMs = 100;
#endif

// For a check that must not fail from the load alone: every flush waits
// `kSlowFlushDelay`, and a hold of the window's thread stays under
// `kLongestUiHoldBesideSlowFlushesMs`. One wait for a flush holds it the
// whole delay, so a bound just under it catches it wherever it is; under
// the sanitizers the delay is wider than the slowest screen build seen on
// a loaded machine.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::milliseconds kSlowFlushDelay{750};
inline constexpr qint64 kLongestUiHoldBesideSlowFlushesMs = 740;
#else
inline constexpr std::chrono::milliseconds kSlowFlushDelay{500};
inline constexpr qint64 kLongestUiHoldBesideSlowFlushesMs = 100;
#endif

}  // namespace zelk::testing
