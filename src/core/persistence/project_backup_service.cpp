/*
 * Copies a package's payload into a backup folder and puts such a folder back into the live
 * project. A restore checks the backup against its recorded digests and backs up the live project
 * before it changes any payload. It then stages copies, journals them, places them area by area
 * and consumes the journal, in that order. If a placement throws, displaced originals are put back
 * first, and the emergency backup then corrects what still differs. The coroutine methods only
 * move the synchronous ones onto a worker.
 */
#include "core/persistence/project_backup_service.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/json/json.h"
#include "core/persistence/content_fingerprints.h"
#include "core/platform/file_system.h"
#include "core/persistence/restore_areas.h"
#include "core/persistence/restore_crash_recovery.h"
#include "core/persistence/restore_staging_journal.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/migrations/project_migration.h"

#include <QFile>

#include <fcntl.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

namespace {

const QString kManifestCopy = QStringLiteral("project.json");
const QString kDatabaseCopy = QStringLiteral("project.db");

QString in(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

Json digestObject(const FileDigestMap& digests) {
  Json json = Json::object();
  for (const auto& [relative, digest] : digests) json[toStd(relative)] = toStd(digest);
  return json;
}

// Recorded digests must name exactly the files present, each with its
// content's digest.
bool digestsMatch(const Json& recorded, const FileDigestMap& computed) {
  // Equal sizes plus a lookup of each recorded name make the two sets equal. With a and b recorded
  // but a and c computed, the sizes agree and the lookup of b fails.
  if (!recorded.is_object() || recorded.size() != computed.size()) return false;
  for (const auto& [relative, digest] : recorded.items()) {
    const auto found = computed.find(toQString(relative));
    if (!digest.is_string() || found == computed.end() || toQString(digest.get<std::string>()) != found->second) {
      return false;
    }
  }
  return true;
}

// Clears the target first, so a leftover from an earlier restore cannot affect the copy, and
// returns only after fsync succeeded. The file's content is thus flushed before the journal is
// created.
void copyFileSynced(const QString& source, const QString& target) {
  fs::removeRecursive(target);
  fs::copyRecursive(source, target);
  const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot open file"), target);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) throw FileSystemException::fromErrno(error, QStringLiteral("Cannot flush file"), target);
}

// A source that is missing or is no folder is skipped without an error, so a package without
// assets or workspaces can still be backed up.
void copyDirectory(const QString& source, const QString& target) {
  if (!fs::isDirectory(source)) return;
  fs::copyRecursive(source, target);
}

bool isLink(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Leaves a live file alone when its digest already equals the snapshot's, so a rollback rewrites
// only files that differ or are missing.
void restoreFileSnapshot(const QString& snapshot, const QString& live) {
  if (fs::exists(live) && !fs::isDirectory(live) && fileDigest(live) == fileDigest(snapshot)) return;
  fs::createDirectories(paths::dirName(live));
  // The live path may hold a folder or a changed file here; it is cleared so that the copy starts
  // from an empty place.
  fs::removeRecursive(live);
  fs::copyRecursive(snapshot, live);
}

// Makes the live folder match the snapshot: entries the snapshot lacks or holds as another kind go
// first, then folders are handled recursively and files by digest. If the snapshot has a file x
// while the live folder has a folder x and a file y, both live entries are removed and x is copied
// back.
void restoreDirectorySnapshot(const QString& snapshot, const QString& live) {
  const bool hasSnapshot = fs::isDirectory(snapshot);
  std::map<QString, DirectEntry::Kind> wanted;
  if (hasSnapshot) {
    for (const DirectEntry& entry : listDirectEntries(snapshot)) {
      // Links are refused before anything at this level of the live folder is removed.
      if (isLink(entry.path)) throw BackupIntegrityException(QStringLiteral("Rollback snapshot contains a link"));
      wanted[entry.name] = entry.kind;
    }
  }
  if (fs::isDirectory(live)) {
    for (const DirectEntry& entry : listDirectEntries(live)) {
      const auto found = wanted.find(entry.name);
      // A live link has the kind other, so it is removed here instead of being followed by the
      // recursion below.
      if (found == wanted.end() || found->second != entry.kind || entry.kind == DirectEntry::Kind::other) {
        fs::removeRecursive(entry.path);
      }
    }
  }
  // createNow makes no folder for an area the project did not have, so a missing snapshot means
  // the live folder has to go as well.
  if (!hasSnapshot) {
    fs::removeRecursive(live);
    return;
  }
  fs::createDirectories(live);
  for (const auto& [name, kind] : wanted) {
    if (kind == DirectEntry::Kind::folder) restoreDirectorySnapshot(in(snapshot, name), in(live, name));
    if (kind == DirectEntry::Kind::file) restoreFileSnapshot(in(snapshot, name), in(live, name));
  }
}

// Runs after a rollback, while the placement error is still waiting to be thrown. File errors are
// swallowed so that they cannot replace it, and one staged copy that resists removal does not keep
// the others or the journal in place.
void purgeStaging(const RestoreStagingJournal& journal) {
  for (const QString& area : journal.journaledAreas()) {
    try {
      fs::removeRecursive(journal.stagedPath(area));
    } catch (const FileSystemException&) {
    }
  }
  try {
    journal.consume();
  } catch (const FileSystemException&) {
  }
}

}  // namespace

ProjectBackupService::ProjectBackupService() : ProjectBackupService(SystemClock::instance()) {}

// An empty placement falls back to placeStagedEntity. The clock is held by reference, so it must
// outlive the service.
ProjectBackupService::ProjectBackupService(const Clock& clock, Placement placement)
    : m_clock(clock), m_placement(placement ? std::move(placement) : Placement(&placeStagedEntity)) {}

QString ProjectBackupService::createNow(const ProjectPackage& package, const QString& type, const QString& note,
                                        const std::optional<QString>& destinationRoot) const {
  const QString id = uuidV4();
  const QString folder = in(destinationRoot.value_or(package.backupDirectory()), id);
  fs::createDirectories(folder);
  fs::copyRecursive(package.manifestFile(), in(folder, kManifestCopy));
  fs::copyRecursive(package.databaseFile(), in(folder, kDatabaseCopy));
  copyDirectory(package.assetsDirectory(), in(folder, QStringLiteral("assets")));
  copyDirectory(workspacesDirectoryOf(package), in(folder, QStringLiteral("workspaces")));

  Json files = Json::object();
  // Digests are taken from the copies rather than the live files, so they describe what the backup
  // folder holds.
  files[toStd(kManifestCopy)] = toStd(fileDigest(in(folder, kManifestCopy)));
  files[toStd(kDatabaseCopy)] = toStd(fileDigest(in(folder, kDatabaseCopy)));
  Json metadata = Json::object();
  metadata["id"] = toStd(id);
  metadata["projectId"] = toStd(package.projectId());
  metadata["type"] = toStd(type);
  // The version of this application, whatever the copied database holds.
  metadata["schemaVersion"] = kProjectSchemaVersion;
  metadata["createdAt"] = toStd(m_clock.nowUtc().toIso8601String());
  metadata["note"] = toStd(note);
  metadata["files"] = std::move(files);
  // restoreNow computes its digests with the same link policy; a different policy on one side
  // could yield other names and make an intact backup fail the comparison.
  metadata["workspaceFiles"] =
      digestObject(directoryFingerprints(in(folder, QStringLiteral("workspaces")), LinkPolicy::countLinkedFiles));
  metadata["assetFiles"] =
      digestObject(directoryFingerprints(in(folder, QStringLiteral("assets")), LinkPolicy::countLinkedFiles));
  // Written last, because restoreNow refuses a folder without this file: a copy that stopped
  // partway is not mistaken for a full backup.
  fs::writeFileSynced(in(folder, kMetadataFile), QByteArray::fromStdString(toCompactJson(metadata)));
  return folder;
}

void ProjectBackupService::restoreNow(const QString& backupFolder, const ProjectPackage& package) const {
  // Has to come before the emergency backup, which would otherwise copy a project that an
  // interrupted restore left half swapped.
  RestoreCrashRecovery::recoverNow(package);
  const QString metadataFile = in(backupFolder, kMetadataFile);
  const QString manifestCopy = in(backupFolder, kManifestCopy);
  const QString databaseCopy = in(backupFolder, kDatabaseCopy);
  if (!fs::exists(metadataFile) || !fs::exists(manifestCopy) || !fs::exists(databaseCopy)) {
    throw BackupIntegrityException(QStringLiteral("Backup is incomplete"));
  }
  // Text that does not parse leaves this value null, and the object check below turns that into
  // the same integrity error as any other wrong shape.
  Json metadata;
  try {
    metadata = parseJson(fs::readFile(metadataFile));
  } catch (const FormatException&) {
  }
  if (!metadata.is_object()) throw BackupIntegrityException(QStringLiteral("Invalid backup metadata"));

  const auto files = metadata.find("files");
  if (files == metadata.end() ||
      !digestsMatch(*files, {{kManifestCopy, fileDigest(manifestCopy)}, {kDatabaseCopy, fileDigest(databaseCopy)}})) {
    throw BackupIntegrityException(QStringLiteral("Backup checksum mismatch"));
  }
  const auto workspaceFiles = metadata.find("workspaceFiles");
  const FileDigestMap workspaces =
      directoryFingerprints(in(backupFolder, QStringLiteral("workspaces")), LinkPolicy::countLinkedFiles);
  if (workspaceFiles == metadata.end() || !digestsMatch(*workspaceFiles, workspaces)) {
    throw BackupIntegrityException(QStringLiteral("Workspace backup checksum mismatch"));
  }
  const auto assetFiles = metadata.find("assetFiles");
  const FileDigestMap assets =
      directoryFingerprints(in(backupFolder, QStringLiteral("assets")), LinkPolicy::countLinkedFiles);
  // A backup that records no asset digests passes only if its assets hold no files; a single asset
  // without recorded digests is refused.
  const bool olderBackupWithoutAssets = assetFiles == metadata.end() && assets.empty();
  if (!olderBackupWithoutAssets && (assetFiles == metadata.end() || !digestsMatch(*assetFiles, assets))) {
    throw BackupIntegrityException(
        QStringLiteral("Asset backup checksum missing or mismatched; live project unchanged"));
  }

  // Taken once the checks have passed and before any staging, so a failure to create it ends the
  // restore with the live payload still in place.
  const QString emergency = createNow(package, QStringLiteral("pre-restore"), kEmergencyNote);
  restoreWithRollbackNow(backupFolder, emergency, package);
}

// Expects a backup whose digests the caller has already checked, as restoreNow does, and an
// emergency backup that matches the current live project, since a rollback restores exactly that
// state.
void ProjectBackupService::restoreWithRollbackNow(const QString& backupFolder, const QString& emergencyFolder,
                                                  const ProjectPackage& package) const {
  const QString backupAssets = in(backupFolder, QStringLiteral("assets"));
  const QString backupWorkspaces = in(backupFolder, QStringLiteral("workspaces"));
  std::map<QString, QString> staging;
  for (const QString& area : kRestoreAreas) staging[area] = restoreStagingPathOf(restoreLiveEntityFor(package, area));

  fs::createDirectories(paths::dirName(staging["manifest"]));
  fs::createDirectories(paths::dirName(staging["database"]));
  copyFileSynced(in(backupFolder, kManifestCopy), staging["manifest"]);
  copyFileSynced(in(backupFolder, kDatabaseCopy), staging["database"]);
  // A leftover staging folder would merge into the copy and be journaled
  // with it.
  fs::removeRecursive(staging["assets"]);
  fs::removeRecursive(staging["workspaces"]);
  const bool hasAssets = fs::isDirectory(backupAssets);
  if (hasAssets) copyDirectory(backupAssets, staging["assets"]);
  copyDirectory(backupWorkspaces, staging["workspaces"]);

  std::map<QString, QString> staged;
  for (const QString& area : kRestoreAreas) {
    // A backup without an assets folder leaves the live assets alone: the area is neither staged
    // nor journaled, so no placement reaches it.
    if (area == QLatin1String("assets") && !hasAssets) continue;
    if (fs::exists(staging[area])) staged[area] = staging[area];
  }
  // Created when the staged copies are complete and before the first live entity is replaced, so
  // the areas involved are on record from the first swap on.
  const RestoreStagingJournal journal = RestoreStagingJournal::create(package, staged, m_clock);

  std::exception_ptr placementError;
  try {
    for (const QString& area : journal.journaledAreas()) {
      m_placement(restoreLiveEntityFor(package, area), journal.stagedPath(area));
    }
    // Inside the try on purpose: if the journal cannot be consumed, the finished swaps are rolled
    // back too.
    journal.consume();
    return;
  } catch (...) {
    // Kept past the handler so the rollback can catch errors of its own and this one can still be
    // thrown at the end.
    placementError = std::current_exception();
  }

  // An original that cannot be put back is skipped here, because the rollback from the emergency
  // backup below restores the same area by content.
  for (const QString& area : journal.journaledAreas()) {
    try {
      restoreDisplacedOriginal(restoreLiveEntityFor(package, area));
    } catch (const FileSystemException&) {
    }
  }
  // Runs even when the originals are back in place. Comparing digests makes that cheap in writes:
  // files that already match the emergency backup are not copied again.
  const RollbackFailures failures = rollbackPayloadAreas(
      [&] { restoreFileSnapshot(in(emergencyFolder, kManifestCopy), package.manifestFile()); },
      [&] { restoreFileSnapshot(in(emergencyFolder, kDatabaseCopy), package.databaseFile()); },
      [&] { restoreDirectorySnapshot(in(emergencyFolder, QStringLiteral("assets")), package.assetsDirectory()); },
      [&] {
        restoreDirectorySnapshot(in(emergencyFolder, QStringLiteral("workspaces")), workspacesDirectoryOf(package));
      });
  purgeStaging(journal);
  // A complete rollback reports the placement error alone. Otherwise the exception also names the
  // areas that failed and the emergency folder, from which they can still be recovered.
  if (failures.empty()) std::rethrow_exception(placementError);
  throw BackupRollbackException(emergencyFolder, placementError, failures);
}

RollbackFailures ProjectBackupService::rollbackPayloadAreas(const std::function<void()>& manifest,
                                                            const std::function<void()>& database,
                                                            const std::function<void()>& assets,
                                                            const std::function<void()>& workspaces) {
  RollbackFailures failures;
  // Actions are paired with kRestoreAreas by position, so a change to the order of that list must
  // be made here too, or failures are reported under the wrong area.
  const std::pair<QString, const std::function<void()>*> actions[] = {{kRestoreAreas[0], &manifest},
                                                                      {kRestoreAreas[1], &database},
                                                                      {kRestoreAreas[2], &assets},
                                                                      {kRestoreAreas[3], &workspaces}};
  for (const auto& [area, action] : actions) {
    // An empty function means there is nothing to do for that area; it is not recorded as a
    // failure.
    if (!*action) continue;
    try {
      (*action)();
    } catch (...) {
      // A failing area does not stop the rest: if the database action throws, assets and
      // workspaces still run and the result holds one entry.
      failures.emplace_back(area, std::current_exception());
    }
  }
  return failures;
}

QCoro::Task<QString> ProjectBackupService::create(ProjectPackage package, QString type, QString note,
                                                  std::optional<QString> destinationRoot) const {
  // The arguments are captured by value for use on the worker, but this is a plain pointer, so the
  // service must outlive the task. The same holds for the two methods below.
  auto work = [this, package, type, note, destinationRoot] { return createNow(package, type, note, destinationRoot); };
  co_return co_await async::runOnWorker(std::move(work));
}

QCoro::Task<void> ProjectBackupService::restore(QString backupFolder, ProjectPackage package) const {
  auto work = [this, backupFolder, package] { restoreNow(backupFolder, package); };
  co_await async::runOnWorker(std::move(work));
}

QCoro::Task<void> ProjectBackupService::restoreWithRollback(QString backupFolder, QString emergencyFolder,
                                                            ProjectPackage package) const {
  auto work = [this, backupFolder, emergencyFolder, package] {
    restoreWithRollbackNow(backupFolder, emergencyFolder, package);
  };
  co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
