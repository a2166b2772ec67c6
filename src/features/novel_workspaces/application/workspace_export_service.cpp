#include "features/novel_workspaces/application/workspace_export_service.h"

#include "core/archive/portable_archive.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "features/novel_workspaces/application/workspace_file_namespace.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"
#include "features/project_resilience/data/file_tree_walk.h"
#include "project_store/persistence/disk_flush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <zip.h>

#include <map>

namespace zelk {

namespace {

Json textOrNull(const QString& text) { return text.isNull() ? Json(nullptr) : Json(toStd(text)); }

void requireCharacterFileName(const QString& id) {
  if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) || id == QLatin1String(".") ||
      id == QLatin1String("..") || id.isEmpty()) {
    throw ArgumentError(QStringLiteral("Invalid argument (characterId): must name a file inside the characters "
                                       "folder: ") +
                        id);
  }
}

Json characterPayload(const db::Character& character, const QString& sourceProjectId, const NovelCharacterLink& link,
                      const QString& exportedAt, const QString& representation) {
  Json payload = Json::object();
  payload["assetId"] = toStd(character.assetId());
  payload["projectId"] = toStd(character.projectId());
  payload["displayName"] = toStd(character.displayName());
  payload["alias"] = textOrNull(character.alias());
  payload["biography"] = textOrNull(character.biography());
  payload["personality"] = textOrNull(character.personality());
  payload["gender"] = textOrNull(character.gender());
  payload["age"] = character.age() ? Json(*character.age()) : Json(nullptr);
  payload["heightCm"] = character.heightCm() ? Json(*character.heightCm()) : Json(nullptr);
  payload["hair"] = textOrNull(character.hair());
  payload["eyes"] = textOrNull(character.eyes());
  payload["skin"] = textOrNull(character.skin());
  Json provenance = Json::object();
  provenance["sourceProjectId"] = toStd(sourceProjectId);
  provenance["characterWorkspaceId"] = toStd(link.characterWorkspaceId());
  provenance["linkMode"] = toStd(linkModeToken(link.linkMode()));
  provenance["exportedAt"] = toStd(exportedAt);
  provenance["representation"] = toStd(representation);
  payload["provenance"] = std::move(provenance);
  return payload;
}

// What the worker writes: nothing of the database, only bytes and paths.
struct ArchivePlan {
  // The package when the target folder lies in it, else the target folder:
  // nothing is written or removed through a link below it.
  QString root;
  QString packageRoot;
  QString novelFolder;
  QString target;
  QByteArray manifest;
  std::map<QString, QByteArray> payloads;
};

class ZipOut {
 public:
  // `openAs` names the file for the ZIP writer, `file` for people.
  ZipOut(const QString& openAs, const QString& file) {
    int code = 0;
    m_handle = zip_open(QFile::encodeName(openAs).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (m_handle == nullptr) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      const QString reason = QString::fromUtf8(zip_error_strerror(&error));
      zip_error_fini(&error);
      throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot create archive"), file, reason);
    }
  }
  ~ZipOut() {
    if (m_handle != nullptr) zip_discard(m_handle);
  }
  void folder(const QString& name) {
    if (zip_dir_add(m_handle, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) fail(name);
  }
  void file(const QString& name, const QString& path) {
    zip_source_t* source = zip_source_file(m_handle, QFile::encodeName(path).constData(), 0, -1);
    add(name, source);
  }
  // The bytes must live until close().
  void bytes(const QString& name, const QByteArray& data) {
    zip_source_t* source = zip_source_buffer(m_handle, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    add(name, source);
  }
  void close(const QString& file) {
    if (zip_close(m_handle) != 0) {
      const QString reason = QString::fromUtf8(zip_strerror(m_handle));
      throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot write archive"), file, reason);
    }
    m_handle = nullptr;
  }

 private:
  void add(const QString& name, zip_source_t* source) {
    if (source == nullptr) fail(name);
    if (zip_file_add(m_handle, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      fail(name);
    }
  }
  [[noreturn]] void fail(const QString& name) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot add archive entry"), name,
                              QString::fromUtf8(zip_strerror(m_handle)));
  }
  zip_t* m_handle = nullptr;
};

// What an export of the same archive killed while writing left: its own
// temporary file and the one the ZIP writer makes beside it.
void removeLeftTemporaries(const QString& root, const QString& temporary) {
  const QFileInfo info(temporary);
  const QString own = info.fileName();
  fs::removeRegularFilesInside(root, info.absolutePath(), [&own](const QString& name) {
    return name == own || (name.startsWith(own + QLatin1Char('.')) && name.size() == own.size() + 7);
  });
}

// Whether the novel's folder is reached from the package through real
// folders; else the link in the way, relative to the package, goes to
// `leftOut`.
bool novelFolderIsInside(const ArchivePlan& plan, QStringList& leftOut) {
  try {
    fs::refuseLinksOnTheWay(plan.packageRoot, plan.novelFolder);
    return true;
  } catch (const FileSystemException& error) {
    if (error.kind() != FileSystemErrorKind::AccessDenied) throw;
    leftOut.push_back(QDir(plan.packageRoot).relativeFilePath(error.path()));
    return false;
  }
}

// Answers the links left out, relative to the package.
QStringList writeArchive(const ArchivePlan& plan) {
  QStringList leftOut;
  const QString novelRelative = QDir(plan.packageRoot).relativeFilePath(plan.novelFolder);
  const QString temporary = plan.target + QStringLiteral(".tmp");
  removeLeftTemporaries(plan.root, temporary);
  try {
    {
      // The archive and the writer's own temporary file are made in the
      // target folder as it was opened, never through a link swapped in.
      const fs::HeldFolder folder(plan.root, paths::dirName(temporary));
      ZipOut zip(folder.entryPath(paths::baseName(temporary)), temporary);
      zip.bytes(WorkspaceExportService::kManifestName, plan.manifest);
      zip.folder(QStringLiteral("workspace/"));
      // Links in and on the way to the novel folder are passed over, never
      // followed: what they lead to is not the novel's to share.
      FileTreeWalk walk{LinkFollowing::never, {}, {}};
      walk.onFolder = [&zip](const QString& relative, const QString&) {
        zip.folder(QStringLiteral("workspace/") + relative + QLatin1Char('/'));
      };
      walk.onLinkLeftOut = [&leftOut, &novelRelative](const QString& relative) {
        leftOut.push_back(novelRelative + QLatin1Char('/') + relative);
      };
      if (novelFolderIsInside(plan, leftOut)) {
        walkFiles(plan.novelFolder, walk, [&zip](const QString& relative, const QString& path) {
          zip.file(QStringLiteral("workspace/") + relative, path);
        });
      }
      for (const auto& [id, payload] : plan.payloads) {
        zip.bytes(QStringLiteral("workspace/characters/") + id + QStringLiteral(".json"), payload);
      }
      zip.close(temporary);
    }
    // The central directory is read back: the manifest entry must be there.
    const PortableArchive written = PortableArchive::open(temporary);
    if (written.findFile(WorkspaceExportService::kManifestName) == nullptr) {
      throw StateError(QStringLiteral("Workspace export verification failed"));
    }
    flushFile(temporary);
    fs::renameInside(plan.root, temporary, plan.target);
    fs::syncDirectory(QFileInfo(plan.target).absolutePath());
  } catch (...) {
    fs::removeFileInsideQuietly(plan.root, temporary);
    throw;
  }
  leftOut.sort();
  return leftOut;
}

}  // namespace

QString representationToken(WorkspaceCharacterRepresentation representation) {
  switch (representation) {
    case WorkspaceCharacterRepresentation::referenceManifest: return QStringLiteral("reference_manifest");
    case WorkspaceCharacterRepresentation::embeddedSnapshot: return QStringLiteral("embedded_snapshot");
    case WorkspaceCharacterRepresentation::fork: return QStringLiteral("fork");
  }
  return {};
}

void WorkspaceExportService::removeInterruptedExports(const ProjectPackage& package) {
  const QString prefix = QStringLiteral("novel-");
  const QString suffix = QStringLiteral(".zelkworkspace.tmp");
  fs::removeRegularFilesInside(package.root(), package.exportDirectory(), [&](const QString& name) {
    if (!name.startsWith(prefix)) return false;
    const qsizetype end = name.indexOf(suffix);
    if (end < 0) return false;
    const QString id = name.mid(prefix.size(), end - prefix.size());
    const QString rest = name.mid(end + suffix.size());
    return WorkspaceFileNamespace::isValidWorkspaceIdentifier(id) &&
           (rest.isEmpty() || (rest.startsWith(QLatin1Char('.')) && rest.size() == 7));
  });
}

WorkspaceExportService::WorkspaceExportService(ProjectPackage package, ProjectDatabase& database, const Clock& clock)
    : m_package(std::move(package)), m_database(database), m_clock(clock) {}

QString WorkspaceExportService::archiveName(const QString& novelWorkspaceId) {
  return QStringLiteral("novel-") + novelWorkspaceId + QStringLiteral(".zelkworkspace");
}

QCoro::Task<QString> WorkspaceExportService::exportNovel(QString novelWorkspaceId,
                                                         WorkspaceCharacterRepresentation representation,
                                                         QString targetFolder) {
  const Exported exported = co_await exportNovelWithReport(std::move(novelWorkspaceId), representation,
                                                           std::move(targetFolder));
  co_return exported.archive;
}

QCoro::Task<WorkspaceExportService::Exported> WorkspaceExportService::exportNovelWithReport(
    QString novelWorkspaceId, WorkspaceCharacterRepresentation representation, QString targetFolder) {
  ArchivePlan plan;
  plan.packageRoot = m_package.root();
  plan.novelFolder = WorkspaceFileNamespace(m_package).novelDirectory(novelWorkspaceId);
  const QString projectId = m_package.projectId();
  const std::vector<NovelCharacterLink> links =
      NovelCharacterLinkRepository(m_database, projectId).listForNovel(novelWorkspaceId);
  const QString token = representationToken(representation);
  Json manifest = Json::object();
  manifest["format"] = "zelk-workspace-export";
  manifest["version"] = 1;
  manifest["workspaceType"] = "novel";
  manifest["workspaceId"] = toStd(novelWorkspaceId);
  manifest["characterRepresentation"] = toStd(token);
  manifest["links"] = Json::array();
  for (const NovelCharacterLink& link : links) manifest["links"].push_back(link.toJson());
  plan.manifest = QByteArray::fromStdString(toPrettyJson(manifest));

  if (representation != WorkspaceCharacterRepresentation::referenceManifest) {
    const std::int64_t micros = m_clock.nowUtc().microsecondsSinceEpoch();
    const QString exportedAt =
        DateTime::fromMicrosecondsSinceEpoch(micros - micros % 1000, true).toIso8601String();
    CharacterDao characters(m_database);
    for (const NovelCharacterLink& link : links) {
      requireCharacterFileName(link.characterId());
      const std::optional<db::Character> character = characters.getCharacter(link.characterId());
      if (!character) {
        throw StateError(QStringLiteral("Cannot embed character ") + link.characterId() +
                         QStringLiteral(": not found in canonical store"));
      }
      plan.payloads[link.characterId()] = QByteArray::fromStdString(
          toPrettyJson(characterPayload(*character, projectId, link, exportedAt, token)));
    }
  }
  // A folder of the user's choosing is taken as it is; the package's own
  // exports folder must not be a link out of it. Whether the folder is in
  // the package is told by its spelling: resolving would follow that link.
  const QString packageRoot = paths::absolute(m_package.root());
  const QString target = paths::absolute(targetFolder);
  const bool inPackage = target == packageRoot || target.startsWith(packageRoot + QLatin1Char('/'));
  plan.root = inPackage ? packageRoot : target;
  fs::createFoldersInside(plan.root, targetFolder);
  plan.target = targetFolder + QLatin1Char('/') + archiveName(novelWorkspaceId);
  const auto write = [plan] { return writeArchive(plan); };
  QStringList leftOut = co_await async::runOnWorker(write);
  co_return Exported{plan.target, std::move(leftOut)};
}

}  // namespace zelk
