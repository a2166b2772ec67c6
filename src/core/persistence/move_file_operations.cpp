/*
 * Carries out the file steps of a package move: renaming, copying with a flush to disk, and
 * removing trees, plus the ordered removal of a whole package.
 */
#include "core/persistence/move_file_operations.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/project_package/project_package.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace zelk {

void MoveFileOperations::rename(const QString& from, const QString& to) const { fs::renamePath(from, to); }

void MoveFileOperations::copyFile(const QString& from, const QString& to) const {
  fs::copyRecursive(from, to);
  const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot open file"), to);
  const int result = ::fsync(fd);
  // Saved before close, which may overwrite errno with a result of its own.
  const int error = errno;
  ::close(fd);
  if (result != 0) throw FileSystemException::fromErrno(error, QStringLiteral("Cannot flush file"), to);
}

void MoveFileOperations::removeTree(const QString& path) const { fs::removeRecursive(path); }

const MoveFileOperations& MoveFileOperations::platform() {
  static const MoveFileOperations operations;
  return operations;
}

// Removes the marker after the other entries, so a removal that stops halfway leaves a folder that
// still carries it and can be recognised later. A package that is already gone counts as done.
void removePackageMarkerLast(const MoveFileOperations& operations, const QString& package) {
  if (!fs::exists(package)) return;
  for (const DirectEntry& entry : listDirectEntries(package)) {
    if (entry.name != ProjectPackage::kMovePendingMarkerName) operations.removeTree(entry.path);
  }
  operations.removeTree(package + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName);
  operations.removeTree(package);
}

}  // namespace zelk
