/*
 * Settles package moves that stopped partway, guided by the marker file inside the package. The
 * scan compares where a marked folder lies with the source and destination its marker names; from
 * that it clears the marker, repeats the rename, accepts a finished copy or leaves the folder in
 * place. Completed moves and remaining clean-up gather in the sink, whose consume methods delete
 * markers and old sources when the caller asks. Admitting a package is a separate step that builds
 * a project entry from its manifest.
 */
#include "core/persistence/project_move_recovery.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/persistence/move_file_operations.h"
#include "core/persistence/project_move_recovery_sink.h"
#include "core/platform/paths.h"
#include "core/project_package/project_manifest.h"
#include "core/project_package/project_package.h"
#include "core/time/clock.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

struct MoveMarker {
  // The raw bytes, later compared with the marker at the destination to tell a finished copy from
  // an unrelated folder.
  QByteArray text;
  QString projectId;  // empty when the marker holds none
  QString source;
  QString destination;
};

// A key that is absent, holds no string or holds an empty one gives the same result, so callers
// have one case to handle.
std::optional<QString> nonEmptyText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  QString text = toQString(it->get<std::string>());
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Source and destination are required, the project id is not. An unreadable file or malformed text
// gives nullopt, and the scan then leaves that folder and its marker untouched.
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

// Brings scanned and stored paths into one form before they are compared as text. Symbolic links
// are not resolved by absoluteFilePath.
QString absolute(const QString& path) { return paths::normalize(QFileInfo(path).absoluteFilePath()); }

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

}  // namespace

void ProjectMoveRecovery::recoverInterruptedMovesInto(const QString& root, ProjectMoveRecoverySink& sink,
                                                      const MoveFileOperations& operations) {
  if (!fs::isDirectory(root)) return;
  for (const DirectEntry& entry : listDirectEntries(root)) {
    if (entry.kind != DirectEntry::Kind::folder) continue;
    const QString markerFile = markerIn(entry.path);
    if (!fs::exists(markerFile)) continue;
    const std::optional<MoveMarker> marker = readMarker(markerFile);
    if (!marker) continue;

    const QString here = absolute(entry.path);
    const QString destination = absolute(marker->destination);
    // The folder already lies where the move was taking it, so only the marker is left to clear.
    if (here == destination) {
      consumeMoveMarkerQuietly(markerFile);
      continue;
    }
    // The folder lies at neither end of the move. A marker for a move from /a/p to /b/p found in
    // /c/p says nothing reliable about /c/p, so the folder is kept as it is.
    if (here != absolute(marker->source)) {
      sink.keep(paths::canonicalize(entry.path));
      continue;
    }
    if (!keepsTheName(*marker, entry.name)) continue;
    const RolledMove rolled{marker->projectId.isEmpty() ? stemOf(entry.name) : marker->projectId, destination};

    // With nothing at the destination the rename is simply repeated. If it fails, the folder and
    // its marker stay for a later scan.
    if (!fs::exists(destination)) {
      try {
        operations.rename(entry.path, destination);
      } catch (const FileSystemException&) {
        continue;
      }
      sink.addRolled(rolled);
      // The marker travelled inside the renamed folder, so it is recorded under its new path and
      // stays there until consumeTravelledMarkers.
      sink.addTravelledMarker(markerIn(destination));
      continue;
    }

    // The staging folder is renamed to the destination only after the copy
    // was verified, and it carries this very marker: such a destination is
    // the finished copy, and the source was being deleted when the move
    // stopped.
    bool published = false;
    // If the marker at the destination cannot be read, published stays false and the source is
    // kept rather than queued for deletion.
    try {
      published = fs::isDirectory(destination) && fs::exists(markerIn(destination)) &&
                  fs::readFile(markerIn(destination)) == marker->text;
    } catch (const FileSystemException&) {
    }
    if (published) {
      sink.addRolled(rolled);
      sink.addTravelledMarker(markerIn(destination));
      sink.addLeftoverSource(entry.path);
    } else {
      sink.keep(paths::canonicalize(entry.path));
    }
  }
}

// The folder name without its suffix, the id asked for and the id in the manifest must all agree,
// and the database file must exist; anything else gives nullopt.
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
    // Exceptions of the JSON library do not derive from ZelkException, so they need a handler of
    // their own.
    return std::nullopt;
  }
  // Read once, so the update and last-opened times are identical; the creation time still comes
  // from the manifest.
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

// A marker that cannot be removed stays at the destination, where the next scan recognises it and
// tries again.
void ProjectMoveRecovery::consumeMoveMarkerQuietly(const QString& file) {
  try {
    if (fs::exists(file)) fs::removeFile(file);
  } catch (const FileSystemException&) {
  }
}

void ProjectMoveRecoverySink::consumeTravelledMarkers() {
  for (const QString& file : m_travelledMarkers) ProjectMoveRecovery::consumeMoveMarkerQuietly(file);
  m_travelledMarkers.clear();
}

// A source that resists removal is skipped so the others still go. Its marker is removed last, so
// a partly deleted source normally stays marked.
void ProjectMoveRecoverySink::consumeLeftoverSources(const MoveFileOperations& operations) {
  for (const QString& folder : m_leftoverSources) {
    try {
      removePackageMarkerLast(operations, folder);
    } catch (const FileSystemException&) {
    }
  }
  // Cleared even after failures, so a second call does not retry them.
  m_leftoverSources.clear();
}

}  // namespace zelk
