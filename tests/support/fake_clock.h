#pragma once
#include "core/time/clock.h"

namespace zelk::testing {

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(DateTime start = DateTime::utcFromFields(2024, 1, 2, 3, 4, 5).toLocal()) : m_now(start) {}
  DateTime now() const override { return m_now; }
  void set(DateTime value) { m_now = value; }
  void advanceMicroseconds(std::int64_t microseconds) { m_now = m_now.addMicroseconds(microseconds); }
  void advanceMilliseconds(std::int64_t milliseconds) { advanceMicroseconds(milliseconds * 1000); }

 private:
  DateTime m_now;
};

}  // namespace zelk::testing
