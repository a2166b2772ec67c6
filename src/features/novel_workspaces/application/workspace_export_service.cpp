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
#include "project_store/persistence/disk_flush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <map>
#include <set>
#include <vector>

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

// What the sources of listed files met while the archive was written.
struct ListedReads {
  struct Refused {
    QString relative;
    bool link;
  };
  // Files whose names held something else by the time they were read.
  std::vector<Refused> refused;
  // Anything else, raised again once the writer gives up.
  std::exception_ptr failure;
};

// A file of the novel's folder as the ZIP writer reads it at the close:
// opened then, and only while it is read, from the folder it was listed in
// and never through a link (fs::ListedFile), so what is archived is what was
// listed even when a folder was swapped for a link meanwhile.
class ListedSource {
 public:
  ListedSource(fs::ListedFile file, ListedReads& reads) : m_file(std::move(file)), m_reads(reads) {
    zip_error_init(&m_error);
  }
  ~ListedSource() {
    closeFile();
    zip_error_fini(&m_error);
  }
  ListedSource(const ListedSource&) = delete;
  ListedSource& operator=(const ListedSource&) = delete;

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<ListedSource*>(state);
    try {
      return source->run(data, length, command);
    } catch (...) {
      source->m_reads.failure = std::current_exception();
      zip_error_set(&source->m_error, ZIP_ER_INTERNAL, 0);
      return -1;
    }
  }

 private:
  zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
      case ZIP_SOURCE_OPEN: {
        struct stat info {};
        return openFile(info) ? 0 : -1;
      }
      case ZIP_SOURCE_READ: {
        ssize_t count = 0;
        do {
          count = ::read(m_fd, data, static_cast<size_t>(length));
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
          throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read file"), m_file.shownPath());
        }
        return count;
      }
      case ZIP_SOURCE_CLOSE: closeFile(); return 0;
      case ZIP_SOURCE_STAT: {
        // Asked before the writer opens the file, for its size and time.
        struct stat info {};
        if (m_fd >= 0) {
          if (::fstat(m_fd, &info) != 0) {
            throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read file status"),
                                                 m_file.shownPath());
          }
        } else {
          if (!openFile(info)) return -1;
          closeFile();
        }
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(info.st_size);
        stat->mtime = info.st_mtime;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&m_error, data, length);
      case ZIP_SOURCE_FREE: delete this; return 0;
      default: zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }
  bool openFile(struct stat& info) {
    fs::ListedFile::Found found{};
    m_fd = m_file.open(info, found);
    if (m_fd >= 0) return true;
    m_reads.refused.push_back({m_file.relative(), found == fs::ListedFile::Found::link});
    zip_error_set(&m_error, ZIP_ER_OPEN, 0);
    return false;
  }
  void closeFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  fs::ListedFile m_file;
  ListedReads& m_reads;
  int m_fd = -1;
  zip_error_t m_error;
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
  // The file is opened only when the writer reads it, from the folder it
  // was listed in: see ListedSource.
  void file(const QString& name, const fs::ListedFile& listed, ListedReads& reads) {
    auto* state = new ListedSource(listed, reads);
    zip_source_t* source = zip_source_function(m_handle, &ListedSource::callback, state);
    if (source == nullptr) delete state;
    add(name, source);
  }
  // The bytes must live until close().
  void bytes(const QString& name, const QByteArray& data) {
    zip_source_t* source = zip_source_buffer(m_handle, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
    add(name, source);
  }
  // Answers false when a listed file was no longer one when read (see
  // ListedReads); other failures raise.
  bool close(const QString& file, const ListedReads& reads) {
    if (zip_close(m_handle) != 0) {
      if (reads.failure) std::rethrow_exception(reads.failure);
      if (!reads.refused.empty()) return false;
      const QString reason = QString::fromUtf8(zip_strerror(m_handle));
      throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot write archive"), file, reason);
    }
    m_handle = nullptr;
    return true;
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

// Writes the archive to `temporary`, leaving out the files of the novel's
// folder named in `passedOver`; the links left out, relative to the package,
// go to `leftOut`. Answers false, with what it met in `reads`, when a listed
// file was no longer a regular file when the writer read it.
bool writeArchiveOnce(const ArchivePlan& plan, const QString& temporary, const std::set<QString>& passedOver,
                      ListedReads& reads, QStringList& leftOut) {
  const QString novelRelative = QDir(plan.packageRoot).relativeFilePath(plan.novelFolder);
  // The archive and the writer's own temporary file are made in the
  // target folder as it was opened, never through a link swapped in.
  const fs::HeldFolder folder(plan.root, paths::dirName(temporary));
  ZipOut zip(folder.entryPath(paths::baseName(temporary)), temporary);
  zip.bytes(WorkspaceExportService::kManifestName, plan.manifest);
  zip.folder(QStringLiteral("workspace/"));
  // Links in and on the way to the novel folder are passed over, never
  // followed: what they lead to is not the novel's to share. The folder is
  // walked by descriptor, so a folder swapped for a link after it was
  // listed is not followed either.
  fs::TreeListing listing;
  listing.onFolder = [&zip](const QString& relative) {
    zip.folder(QStringLiteral("workspace/") + relative + QLatin1Char('/'));
  };
  listing.onLink = [&leftOut, &novelRelative](const QString& relative) {
    leftOut.push_back(relative.isEmpty() ? novelRelative : novelRelative + QLatin1Char('/') + relative);
  };
  listing.onFile = [&zip, &reads, &passedOver](const fs::ListedFile& file) {
    if (passedOver.count(file.relative()) == 0) zip.file(QStringLiteral("workspace/") + file.relative(), file, reads);
  };
  if (novelFolderIsInside(plan, leftOut)) fs::listTreeInside(plan.packageRoot, plan.novelFolder, listing);
  for (const auto& [id, payload] : plan.payloads) {
    zip.bytes(QStringLiteral("workspace/characters/") + id + QStringLiteral(".json"), payload);
  }
  return zip.close(temporary, reads);
}

// Answers the links left out, relative to the package.
QStringList writeArchive(const ArchivePlan& plan) {
  const QString novelRelative = QDir(plan.packageRoot).relativeFilePath(plan.novelFolder);
  const QString temporary = plan.target + QStringLiteral(".tmp");
  removeLeftTemporaries(plan.root, temporary);
  QStringList leftOut;
  try {
    // A file found to be a link (or no regular file) only when the writer
    // read it makes the archive wrong: it is written again without it, a
    // few times at most.
    std::set<QString> passedOver;
    QStringList refusedLinks;
    for (int attempt = 1;; ++attempt) {
      ListedReads reads;
      leftOut = refusedLinks;
      if (writeArchiveOnce(plan, temporary, passedOver, reads, leftOut)) break;
      if (attempt == 4) {
        throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot write archive"), temporary,
                                  QStringLiteral("Files of the novel kept changing while they were read"));
      }
      for (const ListedReads::Refused& refused : reads.refused) {
        passedOver.insert(refused.relative);
        if (refused.link) refusedLinks.push_back(novelRelative + QLatin1Char('/') + refused.relative);
      }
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
  leftOut.removeDuplicates();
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
