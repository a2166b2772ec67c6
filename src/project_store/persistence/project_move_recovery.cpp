#include "project_store/persistence/project_move_recovery.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "project_store/persistence/move_file_operations.h"
#include "project_store/persistence/project_move_recovery_sink.h"
#include "project_store/persistence/project_move_service.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package.h"

#include <QFileInfo>

#include <map>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

const QString kRecordInfix = QStringLiteral(".move-");
const QString kRecordSuffix = QStringLiteral(".json");
const QString kCutRecordSuffix = QStringLiteral(".json.tmp");

// Project ids whose move runs in this process, with the number of holders.
std::map<QString, int>& activeMoves() {
  static std::map<QString, int> moves;
  return moves;
}

struct MoveMarker {
  QByteArray text;
  QString projectId;  // empty when the marker holds none
  QString source;
  QString destination;
};

std::optional<QString> nonEmptyText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  QString text = toQString(it->get<std::string>());
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<MoveMarker> readMarker(const QString& file) {
  try {
    MoveMarker marker;
    marker.text = fs::readFile(file);
    const Json json = parseJson(marker.text);
    if (!json.is_object()) return std::nullopt;
    const auto source = nonEmptyText(json, "source");
    const auto destination = nonEmptyText(json, "destination");
    if (!source || !destination) return std::nullopt;
    marker.source = *source;
    marker.destination = *destination;
    marker.projectId = nonEmptyText(json, "projectId").value_or(QString());
    return marker;
  } catch (const ZelkException&) {
    return std::nullopt;
  }
}

QString stemOf(const QString& name) {
  return name.endsWith(ProjectPackage::kSuffix) ? name.chopped(ProjectPackage::kSuffix.size()) : name;
}

// A marker is stored data: a move never renames a package, so one that asks
// for another folder name, or names another project, is not followed.
bool keepsTheName(const MoveMarker& marker, const QString& folderName) {
  if (paths::baseName(marker.destination) != folderName) return false;
  return marker.projectId.isEmpty() || marker.projectId == stemOf(folderName);
}

QString markerIn(const QString& folder) { return folder + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName; }

MoveCleanup deleting(QStringList files, QString destination = {}) {
  MoveCleanup cleanup;
  cleanup.files = std::move(files);
  cleanup.destination = std::move(destination);
  return cleanup;
}

// A folder itself, not a link to one: only such a folder is ever deleted.
bool isRealFolder(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

bool holdsMarker(const QString& folder, const QByteArray& text) {
  try {
    return isRealFolder(folder) && fs::exists(markerIn(folder)) && fs::readFile(markerIn(folder)) == text;
  } catch (const FileSystemException&) {
    return false;
  }
}

bool isEmptyFolder(const QString& folder) {
  try {
    return isRealFolder(folder) && listDirectEntries(folder).empty();
  } catch (const FileSystemException&) {
    return false;
  }
}

// A record is stored data too: it must describe a move of its own project
// that keeps the folder's name, between absolute places.
bool isSoundRecord(const MoveMarker& record, const QString& projectId) {
  if (!paths::isAbsolute(record.source) || !paths::isAbsolute(record.destination)) return false;
  const QString name = paths::baseName(record.source);
  return record.projectId == projectId && stemOf(name) == projectId && keepsTheName(record, name);
}

void finishRecordedMove(const QString& recordFile, const MoveMarker& record, const QString& projectId,
                        ProjectMoveRecoverySink& sink, const MoveFileOperations& operations) {
  const QString source = paths::absolute(record.source);
  const QString destination = paths::absolute(record.destination);

  // The marker reaches the destination only with the package itself: by the
  // rename on one volume, or with the verified copy that was published.
  if (holdsMarker(destination, record.text)) {
    MoveCleanup cleanup;
    // What is left of the source carries this marker until its last step,
    // which leaves the empty folder.
    if (holdsMarker(source, record.text) || isEmptyFolder(source)) cleanup.leftoverPackage = source;
    cleanup.files = {markerIn(destination), recordFile};
    cleanup.destination = destination;
    sink.addRolled({projectId, destination});
    sink.addCleanup(std::move(cleanup));
    return;
  }

  const bool atSource = holdsMarker(source, record.text);
  // A copy that was never published, and the write probe of its check.
  auto unpublishedCopy = [&destination](MoveCleanup& cleanup) {
    cleanup.leftoverTree = destination + ProjectMoveService::kStagingSuffix;
    cleanup.files.push_back(paths::dirName(destination) + QLatin1Char('/') + ProjectMoveService::kProbeFileName);
  };
  if (atSource && !fs::exists(destination)) {
    try {
      operations.rename(source, destination);
      sink.addRenamed(source, destination);
      sink.addRolled({projectId, destination});
      // A copy begun earlier, when the rename failed, is left over.
      MoveCleanup cleanup = deleting({markerIn(destination), recordFile}, destination);
      unpublishedCopy(cleanup);
      sink.addCleanup(std::move(cleanup));
      return;
    } catch (const FileSystemException&) {
      // Another volume, or a destination out of reach: the move is undone.
    }
  }
  if (atSource) {
    MoveCleanup undo;
    if (!fs::exists(destination)) unpublishedCopy(undo);
    undo.files << markerIn(source) << recordFile;
    sink.addCleanup(std::move(undo));
    return;
  }

  // The marker is nowhere: the move never began, or its undoing or its end
  // had only the record left to delete. With neither folder in reach (a
  // drive not connected) the record waits for a later load.
  if (fs::exists(source) || fs::exists(destination)) sink.addCleanup(deleting({recordFile}));
}

}  // namespace

ProjectMoveRecovery::ActiveMove::ActiveMove(QString projectId) : m_projectId(std::move(projectId)) {
  ++activeMoves()[m_projectId];
}

ProjectMoveRecovery::ActiveMove::~ActiveMove() {
  const auto found = activeMoves().find(m_projectId);
  if (found != activeMoves().end() && --found->second == 0) activeMoves().erase(found);
}

bool ProjectMoveRecovery::isMoving(const QString& projectId) { return activeMoves().contains(projectId); }

QString ProjectMoveRecovery::recordFileOf(const QString& registryFile, const QString& projectId) {
  return registryFile + kRecordInfix + projectId + kRecordSuffix;
}

void ProjectMoveRecovery::recoverRecordedMoves(const QString& registryFile, ProjectMoveRecoverySink& sink,
                                               const MoveFileOperations& operations) {
  const QString folder = paths::dirName(registryFile);
  if (!fs::isDirectory(folder)) return;
  const QString prefix = paths::baseName(registryFile) + kRecordInfix;
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    if (entry.kind != DirectEntry::Kind::file || !entry.name.startsWith(prefix)) continue;
    const bool cut = entry.name.endsWith(kCutRecordSuffix);
    if (!cut && !entry.name.endsWith(kRecordSuffix)) continue;
    const QString projectId =
        entry.name.mid(prefix.size()).chopped(cut ? kCutRecordSuffix.size() : kRecordSuffix.size());
    if (projectId.isEmpty() || isMoving(projectId)) continue;
    if (cut) {
      // The record is written whole before the marker: its move never began.
      sink.addCleanup(deleting({entry.path}));
      continue;
    }
    const std::optional<MoveMarker> record = readMarker(entry.path);
    // Anything else is not a record this program wrote; it stays untouched.
    if (!record || !isSoundRecord(*record, projectId)) continue;
    sink.addRecorded(projectId);
    finishRecordedMove(entry.path, *record, projectId, sink, operations);
  }
}

void ProjectMoveRecovery::recoverInterruptedMovesInto(const QString& root, ProjectMoveRecoverySink& sink,
                                                      const MoveFileOperations& operations) {
  if (!fs::isDirectory(root)) return;
  for (const DirectEntry& entry : listDirectEntries(root)) {
    if (entry.kind != DirectEntry::Kind::folder) continue;
    const QString markerFile = markerIn(entry.path);
    if (!fs::exists(markerFile)) continue;
    const std::optional<MoveMarker> marker = readMarker(markerFile);
    if (!marker) continue;

    const QString id = stemOf(entry.name);
    if (isMoving(id) || sink.isRecorded(id) ||
        (!marker->projectId.isEmpty() && (isMoving(marker->projectId) || sink.isRecorded(marker->projectId)))) {
      continue;
    }

    const QString here = paths::absolute(entry.path);
    const QString destination = paths::absolute(marker->destination);
    if (here == destination) {
      consumeMoveMarkerQuietly(markerFile);
      continue;
    }
    if (here != paths::absolute(marker->source)) {
      sink.keep(paths::canonicalize(entry.path));
      continue;
    }
    if (!keepsTheName(*marker, entry.name)) continue;
    const RolledMove rolled{marker->projectId.isEmpty() ? stemOf(entry.name) : marker->projectId, destination};

    if (!fs::exists(destination)) {
      try {
        operations.rename(entry.path, destination);
      } catch (const FileSystemException&) {
        continue;
      }
      sink.addRenamed(entry.path, destination);
      sink.addRolled(rolled);
      sink.addCleanup(deleting({markerIn(destination)}, destination));
      continue;
    }

    // The staging folder is renamed to the destination only after the copy
    // was verified, and it carries this very marker: such a destination is
    // the finished copy, and the source was being deleted when the move
    // stopped.
    bool published = false;
    try {
      published = fs::isDirectory(destination) && fs::exists(markerIn(destination)) &&
                  fs::readFile(markerIn(destination)) == marker->text;
    } catch (const FileSystemException&) {
    }
    if (published) {
      sink.addRolled(rolled);
      MoveCleanup cleanup = deleting({markerIn(destination)}, destination);
      cleanup.leftoverPackage = entry.path;
      sink.addCleanup(std::move(cleanup));
    } else {
      sink.keep(paths::canonicalize(entry.path));
    }
  }
}

std::optional<ProjectModel> ProjectMoveRecovery::admitMarkedMovePackage(const QString& folder,
                                                                        const QString& projectId,
                                                                        const Clock& clock) {
  const QString name = paths::baseName(folder);
  if (!name.endsWith(ProjectPackage::kSuffix) || name.chopped(ProjectPackage::kSuffix.size()) != projectId) {
    return std::nullopt;
  }
  const ProjectPackage package(projectId, folder);
  if (!fs::exists(package.manifestFile()) || !fs::exists(package.databaseFile())) return std::nullopt;
  std::optional<ProjectManifest> manifest;
  try {
    const Json json = parseJson(fs::readFile(package.manifestFile()));
    const auto id = json.is_object() ? json.find("projectId") : json.end();
    if (!json.is_object() || id == json.end() || !id->is_string() || toQString(id->get<std::string>()) != projectId) {
      return std::nullopt;
    }
    manifest = ProjectManifest::fromJson(json);
  } catch (const ZelkException&) {
    return std::nullopt;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  const DateTime now = clock.nowUtc();
  return ProjectModel({.id = projectId,
                       .name = manifest->name(),
                       .description = manifest->description(),
                       .createdAt = manifest->createdAt(),
                       .updatedAt = now,
                       .lastOpenedAt = now,
                       .localPath = folder,
                       .version = manifest->projectVersion(),
                       .thumbnailPath = std::nullopt,
                       .tags = {}});
}

void ProjectMoveRecovery::consumeMoveMarkerQuietly(const QString& file) {
  consumeMoveMarkerQuietly(file, MoveFileOperations::platform());
}

void ProjectMoveRecovery::consumeMoveMarkerQuietly(const QString& file, const MoveFileOperations& operations) {
  try {
    // Markers, records and probes are files; a folder of that name is not
    // ours.
    if (fs::exists(file) && !fs::isDirectory(file)) operations.removeTree(file);
  } catch (const FileSystemException&) {
  }
}

void ProjectMoveRecoverySink::flushRenames(const MoveFileOperations& operations) {
  for (const auto& [from, to] : m_renamed) {
    // The rename stands whether or not its folders could be flushed: the
    // project is where it went, and a flush refused is met again by the
    // next write there.
    try {
      operations.syncRenamed(from, to);
    } catch (const FileSystemException&) {
    }
  }
  m_renamed.clear();
}

void ProjectMoveRecoverySink::finish(const MoveFileOperations& operations) {
  for (const MoveCleanup& cleanup : m_cleanups) {
    try {
      if (!cleanup.leftoverPackage.isEmpty()) removePackageMarkerLast(operations, cleanup.leftoverPackage);
      if (!cleanup.leftoverTree.isEmpty()) operations.removeTree(cleanup.leftoverTree);
    } catch (const FileSystemException&) {
      // The proof stays for the next load, which takes the clearing up again.
      if (!cleanup.destination.isEmpty()) keep(paths::canonicalize(cleanup.destination));
      continue;
    }
    for (const QString& file : cleanup.files) ProjectMoveRecovery::consumeMoveMarkerQuietly(file, operations);
  }
  m_cleanups.clear();
}

}  // namespace zelk
