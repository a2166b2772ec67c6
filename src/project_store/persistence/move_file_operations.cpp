/*
 * Passes each step of a project move to the platform's file functions, and builds the flush after
 * a rename and the removal of a package from the overridable steps.
 */
#include "project_store/persistence/move_file_operations.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "project_store/project_package/project_package.h"

namespace zelk {

void MoveFileOperations::rename(const QString& from, const QString& to) const { fs::renamePath(from, to); }

void MoveFileOperations::copyFile(const QString& from, const QString& to) const { fs::copyFileSynced(from, to); }

void MoveFileOperations::removeTree(const QString& path) const { fs::removeRecursive(path); }

void MoveFileOperations::writeFile(const QString& path, const QByteArray& data) const {
  fs::writeFileSynced(path, data);
}

void MoveFileOperations::syncFolder(const QString& path) const { fs::syncDirectory(path); }

void MoveFileOperations::syncRenamed(const QString& from, const QString& to) const {
  // Goes through the virtual syncFolder, so that an override sees these flushes as well.
  fs::syncRenamed(from, to, [this](const QString& folder) { syncFolder(folder); });
}

const MoveFileOperations& MoveFileOperations::platform() {
  static const MoveFileOperations operations;
  return operations;
}

void removePackageMarkerLast(const MoveFileOperations& operations, const QString& package) {
  if (!fs::exists(package)) return;
  for (const DirectEntry& entry : listDirectEntries(package)) {
    if (entry.name != ProjectPackage::kMovePendingMarkerName) operations.removeTree(entry.path);
  }
  // A removeTree that throws in the loop leaves before this line, so the marker outlasts every
  // entry listed above. Without a marker this does nothing, as a missing path is no error.
  operations.removeTree(package + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName);
  operations.removeTree(package);
}

}  // namespace zelk
