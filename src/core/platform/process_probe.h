#pragma once
// Questions about other processes of this machine, asked when a lock file
// names its owner by process id. Both answers lean to the safe side: a
// process that cannot be ruled out counts as alive, and a start time that
// cannot be read is unknown.
#include <cstdint>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProcessProbe {
 public:
  virtual ~ProcessProbe() = default;
  // Whether a process with this id runs now. Any doubt answers true.
  virtual QCoro::Task<bool> isAlive(std::int64_t processId) const = 0;
  // When that process started, in milliseconds since the epoch (UTC); none
  // when it cannot be found.
  virtual QCoro::Task<std::optional<std::int64_t>> startTimeMs(std::int64_t processId) const = 0;
};

// Reads /proc: `/proc/<pid>/stat` for the state and the start time in clock
// ticks after boot, `/proc/stat` for the boot time.
class PlatformProcessProbe final : public ProcessProbe {
 public:
  QCoro::Task<bool> isAlive(std::int64_t processId) const override;
  QCoro::Task<std::optional<std::int64_t>> startTimeMs(std::int64_t processId) const override;
  static const PlatformProcessProbe& instance();
};

}  // namespace zelk
