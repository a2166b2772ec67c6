/*
 * Turns a statvfs answer into a byte count.
 */
#include "core/platform/drive_space_reader.h"

#include <QFile>

#include <sys/statvfs.h>

namespace zelk {

std::int64_t PlatformDriveSpaceReader::freeBytes(const QString& path) const {
  if (path.isEmpty()) return -1;
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(path).constData(), &info) != 0) return -1;
  // f_bavail counts units of f_frsize, without root's reserve: 1000 units of 4096 give 4096000.
  // Widening comes before the multiplication.
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

const PlatformDriveSpaceReader& PlatformDriveSpaceReader::instance() {
  static const PlatformDriveSpaceReader reader;
  return reader;
}

}  // namespace zelk
