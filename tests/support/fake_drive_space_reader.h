#pragma once
#include "core/platform/drive_space_reader.h"

namespace zelk::testing {

// Answers the same free space for every path until a test changes it.
class FakeDriveSpaceReader final : public DriveSpaceReader {
 public:
  explicit FakeDriveSpaceReader(std::int64_t freeBytes = 10'000'000'000) : m_freeBytes(freeBytes) {}
  std::int64_t freeBytes(const QString& path) const override {
    m_lastPath = path;
    return m_freeBytes;
  }
  void set(std::int64_t freeBytes) { m_freeBytes = freeBytes; }
  const QString& lastPath() const { return m_lastPath; }

 private:
  std::int64_t m_freeBytes;
  mutable QString m_lastPath;
};

}  // namespace zelk::testing
