/*
 * Puts staged copies into a package's live places by renaming, and makes live places equal to the
 * copies in a backup folder. No state is held in memory: the `.restore-old` name on disk is what
 * tells restoreDisplacedOriginal() that a swap did not end. restoreAreaFromBackup() picks the file
 * or the folder routine for an area, and the folder routine calls itself for subfolders and the
 * file routine for files.
 */
#include "project_store/persistence/restore_areas.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/sql/database_log.h"
#include "project_store/persistence/backup_exceptions.h"
#include "project_store/persistence/content_fingerprints.h"
#include "project_store/persistence/disk_flush.h"

#include <QFile>

#include <map>
#include <sys/stat.h>

namespace zelk {

namespace {

QString childPath(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// Uses lstat because stat would follow the link and describe its target. A path that cannot be
// examined counts as no link.
bool isLink(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

QString workspacesDirectoryOf(const ProjectPackage& package) {
  return package.root() + QStringLiteral("/workspaces");
}

// Areas are matched by their position in kRestoreAreas, so reordering that list would tie the
// names to other entities.
QString restoreLiveEntityFor(const ProjectPackage& package, const QString& area) {
  if (area == kRestoreAreas[0]) return package.manifestFile();
  if (area == kRestoreAreas[1]) return package.databaseFile();
  if (area == kRestoreAreas[2]) return package.assetsDirectory();
  if (area == kRestoreAreas[3]) return workspacesDirectoryOf(package);
  throw ArgumentError(QStringLiteral("area: unknown restore area: ") + area);
}

void refuseLinkedAreaFolders(const ProjectPackage& package) {
  for (const QString& area : kRestoreAreas) {
    fs::refuseLinksOnTheWay(package.root(), paths::dirName(restoreLiveEntityFor(package, area)));
  }
}

void placeStagedEntity(const QString& live, const QString& staged) {
  // A log beside the live database belongs to it, and would be played into
  // the file put in its place.
  sql::foldLogBeforeReplacing(live);
  const QString old = restoreOldPathOf(live);
  // Frees the name for the original that is about to be moved aside.
  if (fs::exists(old)) fs::removeRecursive(old);
  if (fs::exists(live)) fs::renamePath(live, old);
  try {
    fs::renamePath(staged, live);
  } catch (const FileSystemException&) {
    // Goes back only into an empty live place. If this rename fails too, its error is raised
    // instead of the first one.
    if (fs::exists(old) && !fs::exists(live)) fs::renamePath(old, live);
    throw;
  }
  if (fs::exists(old)) fs::removeRecursive(old);
  flushFolder(paths::dirName(live));
}

void restoreDisplacedOriginal(const QString& live) {
  const QString old = restoreOldPathOf(live);
  if (!fs::exists(old)) return;
  sql::foldLogBeforeReplacing(live);
  fs::removeRecursive(live);
  fs::renamePath(old, live);
  flushFolder(paths::dirName(live));
}

void restoreFileSnapshot(const QString& snapshot, const QString& live) {
  // A folder at the live path is ruled out before hashing. Equal digests end the call with nothing
  // written or flushed.
  if (fs::exists(live) && !fs::isDirectory(live) && fileDigest(live) == fileDigest(snapshot)) return;
  fs::createDirectories(paths::dirName(live));
  // Also clears a folder standing where the file belongs.
  fs::removeRecursive(live);
  fs::copyRecursive(snapshot, live);
  flushFile(live);
  flushFolder(paths::dirName(live));
}

void restoreDirectorySnapshot(const QString& snapshot, const QString& live) {
  // Without a snapshot `wanted` stays empty, so the loop below removes all live entries before the
  // folder itself goes.
  const bool hasSnapshot = fs::isDirectory(snapshot);
  std::map<QString, DirectEntry::Kind> wanted;
  if (hasSnapshot) {
    for (const DirectEntry& entry : listDirectEntries(snapshot)) {
      // Raised before this level of the live folder is touched. A link deeper down is found only
      // when the recursion gets there, after the levels above have changed.
      if (isLink(entry.path)) throw BackupIntegrityException(QStringLiteral("Rollback snapshot contains a link"));
      wanted[entry.name] = entry.kind;
    }
  }
  if (fs::isDirectory(live)) {
    for (const DirectEntry& entry : listDirectEntries(live)) {
      const auto found = wanted.find(entry.name);
      // If `a` is a folder in the snapshot but a file in the live folder, the file goes here so
      // that the folder can be made below. Entries of kind `other` go even when both sides have
      // them, and are not copied back.
      if (found == wanted.end() || found->second != entry.kind || entry.kind == DirectEntry::Kind::other) {
        fs::removeRecursive(entry.path);
      }
    }
  }
  if (!hasSnapshot) {
    fs::removeRecursive(live);
    if (fs::isDirectory(paths::dirName(live))) flushFolder(paths::dirName(live));
    return;
  }
  fs::createDirectories(live);
  for (const auto& [name, kind] : wanted) {
    if (kind == DirectEntry::Kind::folder) restoreDirectorySnapshot(childPath(snapshot, name), childPath(live, name));
    if (kind == DirectEntry::Kind::file) restoreFileSnapshot(childPath(snapshot, name), childPath(live, name));
  }
  flushFolder(live);
}

void restoreAreaFromBackup(const ProjectPackage& package, const QString& area, const QString& backupFolder) {
  const QString live = restoreLiveEntityFor(package, area);
  if (area == kRestoreAreas[0]) return restoreFileSnapshot(childPath(backupFolder, QStringLiteral("project.json")), live);
  if (area == kRestoreAreas[1]) {
    // Folded before the comparison: a log of another state would make the
    // file differ from the snapshot the moment it is next opened.
    sql::foldLogBeforeReplacing(live);
    return restoreFileSnapshot(childPath(backupFolder, QStringLiteral("project.db")), live);
  }
  // Only the two folder areas get here, since an unknown name has already raised in
  // restoreLiveEntityFor(). The live folder's own name is also its name in the backup.
  restoreDirectorySnapshot(childPath(backupFolder, paths::baseName(live)), live);
}

}  // namespace zelk
