#include "project_store/persistence/project_backup_service.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/json/json.h"
#include "core/platform/drive_space_reader.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/migrations/project_migration.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_log.h"
#include "database/sql/sql_errors.h"
#include "project_store/persistence/backup_tree_copy.h"
#include "project_store/persistence/content_fingerprints.h"
#include "project_store/persistence/disk_flush.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/persistence/restore_crash_recovery.h"
#include "project_store/persistence/restore_staging_journal.h"
#include "project_store/project_package/project_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <future>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>

namespace zelk {

namespace {

const QString kManifestCopy = QStringLiteral("project.json");
const QString kDatabaseCopy = QStringLiteral("project.db");

QString in(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

Json digestObject(const FileDigestMap& digests) {
  Json json = Json::object();
  // The map's keys are distinct and already in order, so they are appended
  // as they are: the object's own insert searches every key before it,
  // which for a package of many thousand files took longer than the flush
  // of its whole copy.
  Json::object_t& entries = json.get_ref<Json::object_t&>();
  entries.reserve(digests.size());
  for (const auto& [relative, digest] : digests) entries.emplace_back(toStd(relative), toStd(digest));
  return json;
}

// Recorded digests must name exactly the files present, each with its
// content's digest.
bool digestsMatch(const Json& recorded, const FileDigestMap& computed) {
  if (!recorded.is_object() || recorded.size() != computed.size()) return false;
  for (const auto& [relative, digest] : recorded.items()) {
    const auto found = computed.find(toQString(relative));
    if (!digest.is_string() || found == computed.end() || toQString(digest.get<std::string>()) != found->second) {
      return false;
    }
  }
  return true;
}

// The database as one committed state: the UI thread's connection may
// commit while the backup runs, and a copy of the bytes could then hold
// pages of two commits. A file SQLite does not take for a database has no
// commits to mix and is kept as it is (the copy a restore takes of a
// damaged project).
QString copyDatabaseHashed(const QString& source, const QString& target) {
  try {
    sql::copyDatabaseFile(source, target);
  } catch (const sql::SqliteException& error) {
    if (error.resultCode() != SQLITE_NOTADB) throw;
    return copyFileHashed(source, target);
  }
  return fileDigest(target);
}

void copyFileSynced(const QString& source, const QString& target) {
  fs::removeRecursive(target);
  fs::copyRecursive(source, target);
  flushFile(target);
}

void copyDirectory(const QString& source, const QString& target) {
  if (!fs::isDirectory(source)) return;
  fs::copyRecursive(source, target);
}

// What a copy of `path` takes on the disk: regular files, and files behind
// links, which copies follow.
qint64 bytesOf(const QString& path) {
  struct stat info {};
  const QByteArray native = QFile::encodeName(path);
  if (::lstat(native.constData(), &info) != 0) return 0;
  if (S_ISLNK(info.st_mode) && (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))) return 0;
  if (S_ISREG(info.st_mode)) return info.st_size;
  if (!S_ISDIR(info.st_mode)) return 0;
  qint64 total = 0;
  for (const DirectEntry& entry : listDirectEntries(path)) total += bytesOf(entry.path);
  return total;
}

qint64 livePayloadBytes(const ProjectPackage& package) {
  qint64 total = 0;
  for (const QString& area : kRestoreAreas) total += bytesOf(restoreLiveEntityFor(package, area));
  return total;
}

qint64 backupPayloadBytes(const QString& backupFolder) {
  qint64 total = 0;
  for (const QString& name : {kManifestCopy, kDatabaseCopy, QStringLiteral("assets"), QStringLiteral("workspaces")}) {
    total += bytesOf(in(backupFolder, name));
  }
  return total;
}

// Takes back what a restore staged before anything of the live project was
// touched: the journal, if it got written, and the staged copies.
void discardStaging(const ProjectPackage& package) {
  fs::removeRecursiveQuietly(RestoreStagingJournal::journalPathFor(package));
  for (const QString& area : kRestoreAreas)
    fs::removeRecursiveQuietly(restoreStagingPathOf(restoreLiveEntityFor(package, area)));
}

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

// A folder of the package on the way to the backup that is a link (such as
// `backups` itself) would put the copies, the manifest and the database
// included, outside the package. Taken only as plain folders, as the cache
// and the trash are.
void refuseLinkedFolders(const ProjectPackage& package, const QString& destinationRoot) {
  const QString packageRoot = QDir::cleanPath(package.root());
  const QString target = QDir::cleanPath(destinationRoot);
  if (!target.startsWith(packageRoot + QLatin1Char('/'))) return;
  QString path = packageRoot;
  for (const QString& segment : target.mid(packageRoot.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + segment;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
      throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("Backup folder is a link"), path,
                                QString());
    }
  }
}

QStringList prefixed(const QString& area, const QStringList& relativePaths) {
  QStringList paths;
  for (const QString& relative : relativePaths) {
    paths.push_back(relative.isEmpty() ? area : area + QLatin1Char('/') + relative);
  }
  return paths;
}

// Both files are small; a larger one is not what a backup writes.
constexpr qint64 kIdentityFileBound = 4 * 1024 * 1024;

std::optional<QString> metadataProjectId(const QString& file) {
  try {
    const Json metadata = parseJson(fs::readFile(file, kIdentityFileBound));
    const auto found = metadata.is_object() ? metadata.find("projectId") : metadata.end();
    if (found == metadata.end() || !found->is_string()) return std::nullopt;
    return toQString(found->get<std::string>());
  } catch (const ZelkException&) {
    return std::nullopt;
  }
}

std::optional<QString> manifestProjectId(const QString& file) {
  try {
    return ProjectManifest::fromJsonText(fs::readFile(file, kIdentityFileBound)).projectId();
  } catch (const ZelkException&) {
    return std::nullopt;
  }
}

bool isBackupId(const QString& name) {
  return name.size() == 36 && !QUuid::fromString(name).isNull();
}

}  // namespace

ProjectBackupService::ProjectBackupService() : ProjectBackupService(SystemClock::instance()) {}

ProjectBackupService::ProjectBackupService(const Clock& clock, Placement placement, const DriveSpaceReader* space,
                                           LogFold fold)
    : m_clock(clock),
      m_placement(placement ? std::move(placement) : Placement(&placeStagedEntity)),
      m_space(space != nullptr ? space : &PlatformDriveSpaceReader::instance()),
      m_fold(fold ? std::move(fold) : LogFold([](const QString& database) {
        sql::foldLogBeforeReplacing(database, QStringLiteral("restore"));
      })) {}

QString ProjectBackupService::createNow(const ProjectPackage& package, const QString& type, const QString& note,
                                        const std::optional<QString>& destinationRoot) const {
  return createWithReportNow(package, type, note, destinationRoot).folder;
}

ProjectBackupService::CreatedBackup ProjectBackupService::createWithReportNow(
    const ProjectPackage& package, const QString& type, const QString& note,
    const std::optional<QString>& destinationRoot) const {
  const QString id = uuidV4();
  const QString root = destinationRoot.value_or(package.backupDirectory());
  const QString folder = in(root, id);
  refuseLinkedFolders(package, root);
  QStringList skippedAssets;
  QStringList skippedWorkspaces;
  try {
    fs::createDirectories(folder);
    // Hashed as they are copied, and flushed once as a whole: a flush per
    // file made large backups many times slower than the copy itself.
    // The database, one long hash, runs beside the trees rather than before
    // them; the future waits for it on every way out.
    const QString databaseSource = package.databaseFile();
    const QString databaseCopy = in(folder, kDatabaseCopy);
    std::optional<EarlyWriteBack> writeBack(std::in_place, folder);
    std::future<QString> databaseDigest = std::async(
        std::launch::async, [&databaseSource, &databaseCopy] { return copyDatabaseHashed(databaseSource, databaseCopy); });
    Json files = Json::object();
    files[toStd(kManifestCopy)] = toStd(copyFileHashed(package.manifestFile(), in(folder, kManifestCopy)));
    const FileDigestMap assetFiles =
        copyTreeHashed(package.assetsDirectory(), in(folder, QStringLiteral("assets")), &skippedAssets);
    const FileDigestMap workspaceFiles =
        copyTreeHashed(workspacesDirectoryOf(package), in(folder, QStringLiteral("workspaces")), &skippedWorkspaces);
    files[toStd(kDatabaseCopy)] = toStd(databaseDigest.get());
    writeBack.reset();
    // The copies reach the disk before `backup.json` declares them complete.
    flushFileSystemOf(folder);

    Json metadata = Json::object();
    metadata["id"] = toStd(id);
    metadata["projectId"] = toStd(package.projectId());
    metadata["type"] = toStd(type);
    // The version of this application, whatever the copied database holds.
    metadata["schemaVersion"] = kProjectSchemaVersion;
    metadata["createdAt"] = toStd(m_clock.nowUtc().toIso8601String());
    metadata["note"] = toStd(note);
    metadata["files"] = std::move(files);
    metadata["workspaceFiles"] = digestObject(workspaceFiles);
    metadata["assetFiles"] = digestObject(assetFiles);
    // Whole or absent: a folder without `backup.json` is known to be
    // incomplete and is removed at the next open.
    const QString temporary = in(folder, kMetadataFile + QStringLiteral(".tmp"));
    fs::writeFileSynced(temporary, QByteArray::fromStdString(toCompactJson(metadata)));
    fs::renamePath(temporary, in(folder, kMetadataFile));
    flushFolder(folder);
    flushFolder(root);
  } catch (...) {
    try {
      removeBackupFolder(folder);
    } catch (const FileSystemException&) {
    }
    throw;
  }
  QStringList skippedLinks = prefixed(QStringLiteral("assets"), skippedAssets) +
                             prefixed(QStringLiteral("workspaces"), skippedWorkspaces);
  skippedLinks.sort();
  return {folder, std::move(skippedLinks)};
}

void ProjectBackupService::refuseForeignBackup(const QString& backupFolder, const ProjectPackage& package) {
  const std::optional<QString> named[] = {metadataProjectId(in(backupFolder, kMetadataFile)),
                                          manifestProjectId(in(backupFolder, kManifestCopy))};
  for (const std::optional<QString>& projectId : named) {
    if (projectId && *projectId != package.projectId()) {
      throw BackupIntegrityException(QStringLiteral("Backup belongs to another project; live project unchanged"));
    }
  }
}

void ProjectBackupService::restoreNow(const QString& backupFolder, const ProjectPackage& package) const {
  RestoreCrashRecovery::recoverNow(package);
  refuseLinkedAreaFolders(package);
  const QString metadataFile = in(backupFolder, kMetadataFile);
  const QString manifestCopy = in(backupFolder, kManifestCopy);
  const QString databaseCopy = in(backupFolder, kDatabaseCopy);
  if (!fs::exists(metadataFile) || !fs::exists(manifestCopy) || !fs::exists(databaseCopy)) {
    throw BackupIntegrityException(QStringLiteral("Backup is incomplete"));
  }
  Json metadata;
  try {
    metadata = parseJson(fs::readFile(metadataFile));
  } catch (const FormatException&) {
  }
  if (!metadata.is_object()) throw BackupIntegrityException(QStringLiteral("Invalid backup metadata"));
  refuseForeignBackup(backupFolder, package);

  const auto files = metadata.find("files");
  if (files == metadata.end() ||
      !digestsMatch(*files, {{kManifestCopy, fileDigest(manifestCopy)}, {kDatabaseCopy, fileDigest(databaseCopy)}})) {
    throw BackupIntegrityException(QStringLiteral("Backup checksum mismatch"));
  }
  // The digest says the copy is what the backup wrote; SQLite says it is a
  // database that can be opened and read.
  if (sql::hasDatabaseHeader(databaseCopy) && !sql::databaseFileIsWhole(databaseCopy)) {
    throw BackupIntegrityException(QStringLiteral("Backup database is damaged"));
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
  const bool olderBackupWithoutAssets = assetFiles == metadata.end() && assets.empty();
  if (!olderBackupWithoutAssets && (assetFiles == metadata.end() || !digestsMatch(*assetFiles, assets))) {
    throw BackupIntegrityException(
        QStringLiteral("Asset backup checksum missing or mismatched; live project unchanged"));
  }

  // The emergency backup copies the live project and the staging copies
  // the backup, both on the project's volume.
  const qint64 needed = livePayloadBytes(package) + backupPayloadBytes(backupFolder);
  const std::int64_t free = m_space->freeBytes(package.root());
  if (free >= 0 && free < needed) {
    throw FileSystemException(FileSystemErrorKind::NoSpace,
                              QStringLiteral("Not enough free space to restore the backup (") +
                                  QString::number(free) + QStringLiteral(" bytes free, ") + QString::number(needed) +
                                  QStringLiteral(" bytes needed)"),
                              package.root(), QString());
  }

  const QString emergency = createNow(package, QStringLiteral("pre-restore"), kEmergencyNote);
  std::optional<RestoreStagingJournal> journal;
  try {
    journal = stage(backupFolder, emergency, package);
  } catch (...) {
    // Nothing of the live project changed, so its copy is not needed.
    try {
      removeBackupFolder(emergency);
    } catch (const FileSystemException&) {
    }
    throw;
  }
  placeOrRollBack(*journal, emergency, package);
}

void ProjectBackupService::restoreWithRollbackNow(const QString& backupFolder, const QString& emergencyFolder,
                                                  const ProjectPackage& package) const {
  refuseLinkedAreaFolders(package);
  RestoreStagingJournal journal = stage(backupFolder, emergencyFolder, package);
  placeOrRollBack(journal, emergencyFolder, package);
}

RestoreStagingJournal ProjectBackupService::stage(const QString& backupFolder, const QString& emergencyFolder,
                                                  const ProjectPackage& package) const {
  const QString backupAssets = in(backupFolder, QStringLiteral("assets"));
  const QString backupWorkspaces = in(backupFolder, QStringLiteral("workspaces"));
  std::map<QString, QString> staging;
  for (const QString& area : kRestoreAreas) staging[area] = restoreStagingPathOf(restoreLiveEntityFor(package, area));
  // A log or journal left beside the live database would be played into
  // the restored file at the next open. Its commits are folded into the
  // live file (which the emergency backup has taken through SQLite) first;
  // while another program keeps it, the restore stops here, before
  // anything of the project changed.
  m_fold(package.databaseFile());

  try {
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
      if (area == QLatin1String("assets") && !hasAssets) continue;
      if (fs::exists(staging[area])) staged[area] = staging[area];
    }
    // Once the journal exists a crash places the staged copies, so they
    // must be on the disk before it.
    for (const auto& [area, path] : staged) flushTree(path);
    flushFolder(paths::dirName(staging["manifest"]));
    flushFolder(paths::dirName(staging["database"]));
    flushFolder(package.root());
    return RestoreStagingJournal::create(package, staged, m_clock, emergencyFolder);
  } catch (...) {
    discardStaging(package);
    throw;
  }
}

void ProjectBackupService::placeOrRollBack(RestoreStagingJournal& journal, const QString& emergencyFolder,
                                           const ProjectPackage& package) const {
  std::exception_ptr placementError;
  try {
    for (const QString& area : journal.journaledAreas()) {
      m_placement(restoreLiveEntityFor(package, area), journal.stagedPath(area));
    }
    journal.consume();
    return;
  } catch (...) {
    placementError = std::current_exception();
  }

  // Recorded first: a crash from here on makes the next recovery finish the
  // rollback instead of placing what is still staged.
  try {
    journal.recordRollback();
  } catch (const FileSystemException&) {
  }
  for (const QString& area : journal.journaledAreas()) {
    try {
      restoreDisplacedOriginal(restoreLiveEntityFor(package, area));
    } catch (const FileSystemException&) {
    }
  }
  const RollbackFailures failures = rollbackPayloadAreas(
      [&] { restoreAreaFromBackup(package, kRestoreAreas[0], emergencyFolder); },
      [&] { restoreAreaFromBackup(package, kRestoreAreas[1], emergencyFolder); },
      [&] { restoreAreaFromBackup(package, kRestoreAreas[2], emergencyFolder); },
      [&] { restoreAreaFromBackup(package, kRestoreAreas[3], emergencyFolder); });
  purgeStaging(journal);
  if (failures.empty()) std::rethrow_exception(placementError);
  throw BackupRollbackException(emergencyFolder, placementError, failures);
}

int ProjectBackupService::removeIncompleteBackups(const ProjectPackage& package) {
  const QString folder = package.backupDirectory();
  if (!fs::isRealDirectory(folder)) return 0;
  int removed = 0;
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    // Only folders named as this service names backups: anything else in
    // `backups/` is not known to be a backup at all.
    if (entry.kind != DirectEntry::Kind::folder || !isBackupId(entry.name)) continue;
    if (fs::exists(in(entry.path, kMetadataFile))) continue;
    fs::removeRecursive(entry.path);
    ++removed;
  }
  if (removed > 0) flushFolder(folder);
  return removed;
}

void ProjectBackupService::removeBackupFolder(const QString& folder, const QString& packageRoot) {
  const QString listing = in(folder, kMetadataFile);
  if (packageRoot.isEmpty()) {
    if (QFileInfo::exists(listing) || QFileInfo(listing).isSymLink()) fs::removeFile(listing);
  } else {
    fs::removeFileInside(packageRoot, listing);
  }
  if (fs::isRealDirectory(folder)) flushFolder(folder);
  if (packageRoot.isEmpty()) {
    fs::removeRecursive(folder);
  } else {
    fs::removeTreeInside(packageRoot, folder);
  }
  flushFolder(paths::dirName(folder));
}

RollbackFailures ProjectBackupService::rollbackPayloadAreas(const std::function<void()>& manifest,
                                                            const std::function<void()>& database,
                                                            const std::function<void()>& assets,
                                                            const std::function<void()>& workspaces) {
  RollbackFailures failures;
  const std::pair<QString, const std::function<void()>*> actions[] = {{kRestoreAreas[0], &manifest},
                                                                      {kRestoreAreas[1], &database},
                                                                      {kRestoreAreas[2], &assets},
                                                                      {kRestoreAreas[3], &workspaces}};
  for (const auto& [area, action] : actions) {
    if (!*action) continue;
    try {
      (*action)();
    } catch (...) {
      failures.emplace_back(area, std::current_exception());
    }
  }
  return failures;
}

QCoro::Task<QString> ProjectBackupService::create(ProjectPackage package, QString type, QString note,
                                                  std::optional<QString> destinationRoot) const {
  auto work = [this, package, type, note, destinationRoot] { return createNow(package, type, note, destinationRoot); };
  co_return co_await async::runOnWorker(std::move(work));
}

QCoro::Task<ProjectBackupService::CreatedBackup> ProjectBackupService::createWithReport(
    ProjectPackage package, QString type, QString note, std::optional<QString> destinationRoot) const {
  auto work = [this, package, type, note, destinationRoot] {
    return createWithReportNow(package, type, note, destinationRoot);
  };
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
