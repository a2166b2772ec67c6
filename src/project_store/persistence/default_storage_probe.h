#pragma once
// The write probe of a storage folder: a test write plus its drive's free
// space.
#include <QString>

#include <cstdint>

namespace zelk {

class DriveSpaceReader;

enum class StorageProbeReason { ok, driveMissing, notADirectory, permissionDenied, notEnoughSpace };

QString storageProbeReasonName(StorageProbeReason reason);

struct StorageHealth {
  bool writable = false;
  std::int64_t freeBytes = 0;
  StorageProbeReason reason = StorageProbeReason::ok;
};

class DefaultStorageProbe {
 public:
  static inline const QString kProbeFileName = QStringLiteral(".zt_write_probe");
  // Assumed when the drive does not tell its free space.
  static constexpr std::int64_t kAssumedFreeBytes = 1'073'741'824;

  explicit DefaultStorageProbe(const DriveSpaceReader& reader) : m_reader(&reader) {}

  // Writes "ok" to the probe file in `path`, flushed, and deletes it again.
  StorageHealth check(const QString& path) const;

 private:
  const DriveSpaceReader* m_reader;
};

}  // namespace zelk
