#include "features/project_resilience/application/project_resilience_controller.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/persistence/project_backup_service.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "features/project_resilience/domain/backup_retention_service.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

namespace zelk {

namespace {

// The recorded path may lead anywhere (a damaged row, the package root);
// only a folder whose own `backup.json` names this backup is deleted.
bool isFolderOfBackup(const QString& folder, const QString& backupId) {
  if (!fs::isDirectory(folder)) return false;
  try {
    const Json metadata = parseJson(fs::readFile(paths::join(folder, ProjectBackupService::kMetadataFile)));
    return metadata.is_object() && metadata.contains("id") && metadata["id"].is_string() &&
           metadata["id"].get<std::string>() == toStd(backupId);
  } catch (const ZelkException&) {
    return false;
  }
}

QCoro::Task<void> deleteIfFolderOfBackup(QString folder, QString backupId, QString packageRoot) {
  // A backup is a copy of the whole project, so the tree goes on a worker.
  auto work = [folder = std::move(folder), backupId = std::move(backupId), packageRoot = std::move(packageRoot)] {
    // A stray `backup.json` must never take the live project with it.
    const QString canonical = paths::canonicalize(folder);
    const QString root = paths::canonicalize(packageRoot);
    if (canonical == root || paths::isWithin(canonical, root)) return;
    if (isFolderOfBackup(folder, backupId)) fs::removeRecursive(folder);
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

}  // namespace

ProjectResilienceController::ProjectResilienceController(ProjectDatabase& database, ProjectPackage package)
    : m_database(database), m_package(std::move(package)) {}

std::optional<QString> ProjectResilienceController::resolveRecordedPath(const QString& recordedPath) const {
  if (paths::isAbsolute(recordedPath)) return recordedPath;
  try {
    return m_package.resolve(recordedPath);
  } catch (const PathEscapeException&) {
    return std::nullopt;
  }
}

QCoro::Task<void> ProjectResilienceController::removeBackup(QString backupId, QString folder) {
  co_await deleteIfFolderOfBackup(std::move(folder), backupId, m_package.root());
  m_database.resilienceRepository().removeBackup(backupId);
}

QCoro::Task<void> ProjectResilienceController::enforceBackupRetention() {
  co_await reconcileInterruptedPrunes();

  ProjectResilienceRepository& repository = m_database.resilienceRepository();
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
    fs::createDirectories(m_package.backupDirectory());
    fs::writeFileSynced(marker, QByteArray::fromStdString(toCompactJson(content)));
    co_await removeBackup(backup.backupId, *folder);
    fs::removeFile(marker);
  }
}

QCoro::Task<int> ProjectResilienceController::reconcileInterruptedPrunes() {
  const QString backups = m_package.backupDirectory();
  if (!fs::isDirectory(backups)) co_return 0;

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
    fs::removeFile(entry.path);
    ++handled;
  }
  co_return handled;
}

}  // namespace zelk
