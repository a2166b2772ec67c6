#include "features/project_resilience/application/project_resilience_controller.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "database/sql/commit_wait.h"
#include "database/sql/fold_gate_pass.h"
#include "features/project_resilience/application/orphaned_asset_service.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/project_resilience/application/project_integrity_service.h"
#include "features/project_resilience/application/project_storage_analyzer.h"
#include "features/project_resilience/data/backup_folder_identity.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "features/project_resilience/data/project_trash_records.h"
#include "features/project_resilience/domain/backup_location_policy.h"
#include "features/project_resilience/domain/backup_retention_service.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_cache_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_trash_service.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace zelk {

namespace {

// The recorded path may lead anywhere (a damaged row, the package root, the
// backups of the project an imported copy came from): only a folder whose
// own `backup.json` names this backup of this project is deleted.
QCoro::Task<void> deleteIfFolderOfBackup(QString folder, QString backupId, QString projectId, QString packageRoot) {
  // A backup is a copy of the whole project, so the tree goes on a worker.
  auto work = [folder = std::move(folder), backupId = std::move(backupId), projectId = std::move(projectId),
               packageRoot = std::move(packageRoot)] {
    // A stray `backup.json` must never take the live project with it.
    const QString canonical = paths::canonicalize(folder);
    const QString root = paths::canonicalize(packageRoot);
    if (canonical == root || paths::isWithin(canonical, root)) return;
    if (!BackupFolderIdentity::belongsTo(folder, backupId, projectId)) return;
    // A backup in the package goes without following a link on its way; one
    // kept elsewhere (a backup location the user chose) is taken as it is,
    // and the removal never follows a link inside it.
    ProjectBackupService::removeBackupFolder(paths::isWithin(root, canonical) ? canonical : folder,
                                             paths::isWithin(root, canonical) ? root : QString());
  };
  co_await async::runOnWorker(std::move(work));
}

// The id names a marker file, and rows are stored data: an id that holds a
// separator would place the marker outside `backups/`.
std::optional<QString> markerName(const QString& backupId) {
  if (backupId.contains(QLatin1Char('/')) || backupId.contains(QLatin1Char('\\')) ||
      backupId.contains(QChar(0))) {
    return std::nullopt;
  }
  return ProjectResilienceController::kPruneMarkerPrefix + backupId + ProjectResilienceController::kPruneMarkerSuffix;
}

struct PruneMarker {
  QString backupId;
  QString relativePath;
};

// None for a marker that cannot be read or does not hold the two texts.
std::optional<PruneMarker> readMarker(const QString& file) {
  Json marker;
  try {
    marker = parseJson(fs::readFile(file));
  } catch (const ZelkException&) {
    return std::nullopt;
  }
  if (!marker.is_object()) return std::nullopt;
  const auto backupId = marker.find("backupId");
  const auto relativePath = marker.find("relativePath");
  if (backupId == marker.end() || !backupId->is_string() || backupId->get<std::string>().empty()) return std::nullopt;
  if (relativePath == marker.end() || !relativePath->is_string()) return std::nullopt;
  return PruneMarker{toQString(backupId->get<std::string>()), toQString(relativePath->get<std::string>())};
}

// Sum of the sizes of the files below a folder; a link to a file counts with
// the size of what it leads to, and links to folders are not entered, so a
// loop cannot hold the walk. Each folder is listed whole and closed before
// the next, the folders still to go kept in a list, not in calls: a backup
// as deep as its project is counted whole, with no folder per level held
// open.
qint64 folderSize(const QString& folder) {
  qint64 total = 0;
  if (!fs::isDirectory(folder)) return total;
  std::vector<QString> folders{folder};
  while (!folders.empty()) {
    const QString listed = std::move(folders.back());
    folders.pop_back();
    for (const DirectEntry& entry : listDirectEntries(listed)) {
      if (entry.kind == DirectEntry::Kind::folder) {
        folders.push_back(entry.path);
        continue;
      }
      const QFileInfo info(entry.path);
      if (info.isFile()) total += info.size();
    }
  }
  return total;
}

}  // namespace

ProjectResilienceController::ProjectResilienceController(std::shared_ptr<ProjectSession> session,
                                                         BackupRetentionPolicy policy)
    : m_session(std::move(session)),
      m_database(m_session->database()),
      m_package(m_session->package()),
      m_mode(m_session->mode()),
      m_policy(policy) {}

ProjectResilienceController::ProjectResilienceController(ProjectDatabase& database, ProjectPackage package,
                                                         ProjectOpenMode mode)
    : m_database(database), m_package(std::move(package)), m_mode(mode) {}

void ProjectResilienceController::requireWritable() const {
  if (m_mode == ProjectOpenMode::readOnly) throw StateError(QStringLiteral("Project is open read-only"));
}

QCoro::Task<void> ProjectResilienceController::flushEdits() const {
  if (m_session) co_await m_session->flushEdits();
}

std::optional<QString> ProjectResilienceController::resolveRecordedPath(const QString& recordedPath) const {
  if (paths::isAbsolute(recordedPath)) return recordedPath;
  try {
    return m_package.resolve(recordedPath);
  } catch (const PathEscapeException&) {
    return std::nullopt;
  }
}

QCoro::Task<void> ProjectResilienceController::removeBackup(QString backupId, QString folder) {
  co_await deleteIfFolderOfBackup(std::move(folder), backupId, m_package.projectId(), m_package.root());
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database.get());
  resilienceRepositoryOf(m_database).removeBackup(backupId);
}

QCoro::Task<void> ProjectResilienceController::enforceBackupRetention() {
  co_await reconcileInterruptedPrunes();

  ProjectResilienceRepository& repository = resilienceRepositoryOf(m_database);
  std::unordered_map<QString, QString> recordedPaths;
  std::vector<BackupInfo> backups;
  for (const db::ProjectBackup& row : repository.backupsFor(m_package.projectId())) {
    recordedPaths.emplace(row.id(), row.relativePath());
    backups.push_back({row.id(), row.type(), row.createdAt()});
  }

  for (const BackupInfo& backup : BackupRetentionService::selectForPrune(backups, m_policy)) {
    const QString recordedPath = recordedPaths.at(backup.backupId);
    const std::optional<QString> folder = resolveRecordedPath(recordedPath);
    const std::optional<QString> name = markerName(backup.backupId);
    // A damaged row is left for the user rather than blocking every later
    // pass; nothing of it is touched.
    if (!folder || !name) continue;
    const QString marker = paths::join(m_package.backupDirectory(), *name);
    Json content = Json::object();
    content["backupId"] = toStd(backup.backupId);
    content["relativePath"] = toStd(recordedPath);
    content["stage"] = "pending";
    // The marker is flushed before the folder goes: on a worker, as the
    // removal is.
    auto writeMarker = [root = m_package.root(), backups = m_package.backupDirectory(), marker,
                        data = QByteArray::fromStdString(toCompactJson(content))] {
      fs::createFoldersInside(root, backups);
      fs::writeFileInside(root, marker, data);
    };
    co_await async::runOnWorker(std::move(writeMarker));
    co_await removeBackup(backup.backupId, *folder);
    fs::removeFileInside(m_package.root(), marker);
  }
}

QCoro::Task<int> ProjectResilienceController::reconcileInterruptedPrunes() {
  const QString backups = m_package.backupDirectory();
  // A link in the folder's place is not ours to sweep.
  if (!fs::isFolderInside(m_package.root(), backups)) co_return 0;

  int handled = 0;
  for (const DirectEntry& entry : listDirectEntries(backups)) {
    if (entry.kind != DirectEntry::Kind::file || !entry.name.startsWith(kPruneMarkerPrefix) ||
        !entry.name.endsWith(kPruneMarkerSuffix)) {
      continue;
    }
    // A path that leaves the package is never written to a marker, so such
    // a marker is as damaged as an unreadable one.
    const std::optional<PruneMarker> marker = readMarker(entry.path);
    const std::optional<QString> folder = marker ? resolveRecordedPath(marker->relativePath) : std::nullopt;
    if (folder) co_await removeBackup(marker->backupId, *folder);
    fs::removeFileInside(m_package.root(), entry.path);
    ++handled;
  }
  co_return handled;
}

QCoro::Task<ProjectBackupService::CreatedBackup> ProjectResilienceController::createBackup() {
  requireWritable();
  co_await flushEdits();
  co_await m_database->checkpointWal(ProjectDatabase::Checkpoint::Full);
  ProjectBackupService::CreatedBackup created = co_await ProjectBackupService().createWithReport(
      m_package, BackupRetentionPolicy::kManualType, kManualBackupNote, m_package.backupDirectory());
  const QString folder = created.folder;

  const Json metadata = parseJson(fs::readFile(paths::join(folder, ProjectBackupService::kMetadataFile)));
  if (!metadata.is_object()) throw FormatException(QStringLiteral("Backup metadata is not an object"));
  const QString id = toQString(metadata.at("id").get<std::string>());
  const int schemaVersion = metadata.at("schemaVersion").get<int>();
  const DateTime createdAt = DateTime::parse(toQString(metadata.at("createdAt").get<std::string>()));
  const QString recordedPath = BackupLocationPolicy::isExternalBackup(m_package, folder)
                                   ? QFileInfo(folder).absoluteFilePath()
                                   : paths::relative(folder, m_package.root()).replace(QLatin1Char('\\'), '/');
  // Named, not a temporary: g++ 12 mishandles a capturing lambda made inside
  // a co_await expression.
  auto measure = [folder] { return folderSize(folder); };
  const qint64 size = co_await async::runOnWorker(std::move(measure));

  db::ProjectBackupsCompanion row = db::ProjectBackupsCompanion::insert(
      id, m_package.projectId(), BackupRetentionPolicy::kManualType, recordedPath, schemaVersion, size, createdAt);
  row.note = kManualBackupNote;
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database.get());
    resilienceRepositoryOf(m_database).addBackup(row);
  }
  co_await enforceBackupRetention();
  // Created is said once its row is on the disk beside its folder.
  co_await sql::writesDurable(m_database.get());
  co_return created;
}

QCoro::Task<void> ProjectResilienceController::restoreBackup(db::ProjectBackup backup) {
  requireWritable();
  const QString recorded = backup.relativePath();
  const QString folder = paths::isAbsolute(recorded) ? recorded : m_package.resolve(recorded);
  co_await ProjectBackupService().restore(folder, m_package);
}

QCoro::Task<bool> ProjectResilienceController::restoreLatestTrash() {
  requireWritable();
  std::vector<TrashRecord> records = ProjectTrashRecords::read(m_package);
  if (records.empty()) co_return false;
  const auto newest = std::max_element(records.begin(), records.end(), [](const TrashRecord& a, const TrashRecord& b) {
    return a.deletedAt.microsecondsSinceEpoch() < b.deletedAt.microsecondsSinceEpoch();
  });
  const TrashRecord record = *newest;
  const QString trashed = m_package.resolve(record.trashPath);
  if (!QFileInfo(trashed).isFile()) co_return false;
  co_await ProjectTrashService(m_package).restore(trashed, m_package.resolve(record.originalPath));
  fs::removeFileInside(m_package.root(), record.file);
  co_return true;
}

QCoro::Task<int> ProjectResilienceController::emptyTrash() {
  requireWritable();
  const int count = static_cast<int>(ProjectTrashRecords::read(m_package).size());
  const QString trash = m_package.trashDirectory();
  // Trashed files may be large and many; a `trash` that is a link goes as
  // the link alone.
  auto recreate = [root = m_package.root(), trash] {
    fs::removeTreeInside(root, trash);
    fs::createFoldersInside(root, trash);
  };
  co_await async::runOnWorker(std::move(recreate));
  co_return count;
}

QCoro::Task<void> ProjectResilienceController::clearCache() {
  requireWritable();
  co_await ProjectCacheService(m_package).clear();
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database.get());
  resilienceRepositoryOf(m_database).clearCache();
}

QCoro::Task<int> ProjectResilienceController::moveOrphansToTrash() {
  requireWritable();
  co_return co_await OrphanedAssetService(m_database, m_package).moveOrphansToTrash();
}

QCoro::Task<PortableProjectExporter::Exported> ProjectResilienceController::exportPortable() {
  co_await flushEdits();
  co_await m_database->checkpointWal(ProjectDatabase::Checkpoint::Full);
  co_return co_await PortableProjectExporter().exportPortableWithReport(m_package);
}

QCoro::Task<ProjectResilienceSnapshot> ProjectResilienceController::scan() {
  const QSet<QString> referenced = co_await OrphanedAssetService(m_database, m_package).referencedAssetPaths();
  ProjectResilienceRepository& repository = resilienceRepositoryOf(m_database);
  const int external = static_cast<int>(repository.externalFor(m_package.projectId()).size());
  const bool healthy = m_database->quickCheck();

  ProjectResilienceSnapshot snapshot;
  snapshot.integrity = co_await ProjectIntegrityService(m_package).scan(healthy, external, referenced);
  snapshot.storage = co_await ProjectStorageAnalyzer(m_package).analyze();
  for (const ProjectStorageFile& file : snapshot.storage.files) {
    if (file.relativePath.startsWith(QLatin1String("assets/")) && !referenced.contains(file.relativePath)) {
      snapshot.orphanedAssetPaths.insert(file.relativePath);
    }
  }
  snapshot.trashItemCount = static_cast<int>(ProjectTrashRecords::read(m_package).size());

  snapshot.backups = repository.backupsFor(m_package.projectId());
  std::stable_sort(snapshot.backups.begin(), snapshot.backups.end(),
                   [](const db::ProjectBackup& a, const db::ProjectBackup& b) {
                     return a.createdAt().microsecondsSinceEpoch() > b.createdAt().microsecondsSinceEpoch();
                   });
  for (const db::ProjectBackup& backup : snapshot.backups) {
    // A row whose path leaves the package is damaged data: not available,
    // but no reason to fail the whole scan.
    const std::optional<QString> folder = resolveRecordedPath(backup.relativePath());
    if (folder && fs::isDirectory(*folder)) ++snapshot.availableBackupCount;
  }
  co_return snapshot;
}

}  // namespace zelk
