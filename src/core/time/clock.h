#pragma once
#include "core/time/date_time.h"

namespace zelk {

// Where "now" comes from; tests substitute a settable clock.
class Clock {
 public:
  virtual ~Clock() = default;
  // The current time as a local value.
  virtual DateTime now() const = 0;
  DateTime nowUtc() const { return now().toUtc(); }
};

class SystemClock final : public Clock {
 public:
  DateTime now() const override;
  static const Clock& instance();
};

}  // namespace zelk
