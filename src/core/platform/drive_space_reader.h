#pragma once
// Free space of the drive that holds a path.
#include <QString>

#include <cstdint>

namespace zelk {

class DriveSpaceReader {
 public:
  virtual ~DriveSpaceReader() = default;
  // Free bytes available to this user, or -1 when they cannot be read.
  virtual std::int64_t freeBytes(const QString& path) const = 0;
};

// Asks the file system of the mounted volume (statvfs) directly.
class PlatformDriveSpaceReader final : public DriveSpaceReader {
 public:
  std::int64_t freeBytes(const QString& path) const override;
  static const PlatformDriveSpaceReader& instance();
};

}  // namespace zelk
