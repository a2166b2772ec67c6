/*
 * Maps restore area names to their live paths and swaps entities in by renaming. The original
 * steps aside under a sibling name, so it can return if the second rename fails.
 */
#include "core/persistence/restore_areas.h"

#include "core/errors.h"
#include "core/platform/file_system.h"

namespace zelk {

QString workspacesDirectoryOf(const ProjectPackage& package) {
  return package.root() + QStringLiteral("/workspaces");
}

QString restoreLiveEntityFor(const ProjectPackage& package, const QString& area) {
  if (area == kRestoreAreas[0]) return package.manifestFile();
  if (area == kRestoreAreas[1]) return package.databaseFile();
  if (area == kRestoreAreas[2]) return package.assetsDirectory();
  if (area == kRestoreAreas[3]) return workspacesDirectoryOf(package);
  throw ArgumentError(QStringLiteral("area: unknown restore area: ") + area);
}

void placeStagedEntity(const QString& live, const QString& staged) {
  const QString old = restoreOldPathOf(live);
  // An old copy from an earlier swap must go first, because a rename cannot replace a folder that
  // has contents.
  if (fs::exists(old)) fs::removeRecursive(old);
  if (fs::exists(live)) fs::renamePath(live, old);
  try {
    fs::renamePath(staged, live);
  } catch (const FileSystemException&) {
    // Puts the original back only if the live place is empty, then reports the first error.
    if (fs::exists(old) && !fs::exists(live)) fs::renamePath(old, live);
    throw;
  }
  if (fs::exists(old)) fs::removeRecursive(old);
}

void restoreDisplacedOriginal(const QString& live) {
  const QString old = restoreOldPathOf(live);
  if (!fs::exists(old)) return;
  // Cleared first so the rename also works for folders with contents.
  fs::removeRecursive(live);
  fs::renamePath(old, live);
}

}  // namespace zelk
