#include "features/novel_workspaces/application/workspace_import_service.h"

#include "core/async/worker.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "database/project/tables/project_metadata.h"
#include "database/sql/fold_gate_pass.h"
#include "features/novel_workspaces/application/workspace_export_service.h"
#include "features/novel_workspaces/application/workspace_file_namespace.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"
#include "project_store/persistence/disk_flush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <set>
#include <unistd.h>

namespace zelk {

namespace {

constexpr qint64 kManifestMaxBytes = 16 << 20;
constexpr qint64 kPayloadMaxBytes = 16 << 20;
const QString kCharactersPrefix = QStringLiteral("workspace/characters/");

// A novel folder is renamed into place, its name flushed, just before the
// transaction that adds its rows. Until that commit is known, the folder
// holds this marker with a token, and the transaction stores the same token
// under the novel's key; the next open of the project (and the next import
// of the novel) finds a marker whose token the database lacks and takes the
// folder away again, so the project holds the whole novel or none of it.
const QString kPlacementMarker = QStringLiteral(".import-pending");

QString placementKeyOf(const QString& novelId) { return QStringLiteral("novelImportPlacement:") + novelId; }

std::optional<QString> storedPlacement(ProjectDatabase& database, const QString& novelId) {
  const std::optional<db::ProjectMetadataData> row = database.projectMetadata().selectOne(
      {.where = db::ProjectMetadataTable::key.equals(placementKeyOf(novelId))});
  if (!row) return std::nullopt;
  return row->value();
}

void forgetPlacement(ProjectDatabase& database, const QString& novelId) {
  database.deleteWhere<db::ProjectMetadataTable>(db::ProjectMetadataTable::key.equals(placementKeyOf(novelId)));
}

// Whether the folder holds a placement whose commit is not known, to be
// undone; a committed one loses its marker.
bool placementToUndo(ProjectDatabase& database, const QString& packageRoot, const QString& novelId,
                     const QString& novelFolder) {
  const QString marker = novelFolder + QLatin1Char('/') + kPlacementMarker;
  if (!fs::exists(marker)) return false;
  const QString token = QString::fromUtf8(fs::readFile(marker)).trimmed();
  if (!token.isEmpty() && storedPlacement(database, novelId) == token) {
    fs::removeFileInside(packageRoot, marker);
    return false;
  }
  return true;
}

// Touches only the files: may run on a worker.
void discardPlacedFolder(const QString& packageRoot, const QString& novelFolder) {
  const QString aside = paths::dirName(novelFolder) + QLatin1Char('/') + WorkspaceImportService::kStagingPrefix +
                        QStringLiteral("discarded-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  fs::renameInside(packageRoot, novelFolder, aside);
  fs::syncDirectory(paths::dirName(novelFolder));
  fs::removeTreeInside(packageRoot, aside);
}

// Finishes or undoes a placement an interrupted import left. An undone
// novel is first renamed aside under the staging prefix in one step, so a
// kill leaves the whole novel in place or none of it; what was set aside
// goes with every other staging folder, now or at the next settle. The
// rows here, the flush and the removal of the folder on a worker.
QCoro::Task<void> settlePlacement(ProjectDatabaseHandle database, QString packageRoot, QString novelId,
                                  QString novelFolder) {
  if (placementToUndo(*database, packageRoot, novelId, novelFolder)) {
    auto discard = [packageRoot, novelFolder] { discardPlacedFolder(packageRoot, novelFolder); };
    co_await async::runOnWorker(std::move(discard));
  }
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  forgetPlacement(*database, novelId);
}

void removeStagingFolders(const QString& packageRoot, const QString& novelRoot) {
  if (!fs::isFolderInside(packageRoot, novelRoot)) return;
  for (const DirectEntry& left : listDirectEntries(novelRoot)) {
    if (left.name.startsWith(WorkspaceImportService::kStagingPrefix)) fs::removeTreeInside(packageRoot, left.path);
  }
}

[[noreturn]] void workspaceEntryEscapes() { throw FormatException(QStringLiteral("Archive entry escapes workspace")); }

// POSIX rules: "." and empty segments dropped, ".." takes the segment before
// it or stays when there is none.
QString normalizedWorkspaceEntryName(const QString& name) {
  const bool absolute = name.startsWith(QLatin1Char('/'));
  QStringList kept;
  for (const QString& part : name.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    if (part == QLatin1String("..") && !kept.isEmpty() && kept.last() != QLatin1String("..")) {
      kept.removeLast();
    } else if (part != QLatin1String("..") || !absolute) {
      kept << part;
    }
  }
  return (absolute ? QStringLiteral("/") : QString()) + kept.join(QLatin1Char('/'));
}

// The staging path of a file entry, or the escape error.
QString stagedPathOf(const QString& stagingRoot, const QString& name) {
  const QString normal = normalizedWorkspaceEntryName(name);
  if (normal.startsWith(QLatin1Char('/')) || !normal.startsWith(QStringLiteral("workspace/"))) workspaceEntryEscapes();
  const QString rest = normal.mid(QStringLiteral("workspace/").size());
  if (rest.isEmpty() || rest == QLatin1String("..") || rest.startsWith(QStringLiteral("../"))) workspaceEntryEscapes();
  const QString root = QDir::cleanPath(QFileInfo(stagingRoot).absoluteFilePath());
  const QString target = QDir::cleanPath(QFileInfo(QDir(root).filePath(rest)).absoluteFilePath());
  const QString relative = QDir(root).relativeFilePath(target);
  if (relative == QLatin1String("..") || relative.startsWith(QStringLiteral("../")) || QDir::isAbsolutePath(relative)) {
    workspaceEntryEscapes();
  }
  return target;
}

struct StagedFile {
  PortableArchiveEntry entry;
  QString target;
};

// On a worker: only the archive and the listed paths are touched.
void extractFiles(const PortableArchive* archive, const std::vector<StagedFile>& files, const QString& stagingRoot,
                  qint64 byteCap) {
  qint64 total = 0;
  for (const StagedFile& file : files) {
    fs::createFoldersInside(stagingRoot, QFileInfo(file.target).absolutePath());
    const int out = fs::createFileInside(stagingRoot, file.target);
    bool tooLarge = false;
    int writeError = 0;
    // The bytes really read count, whatever the header declared.
    const bool read = archive->stream(file.entry, [&](const char* data, std::int64_t size) {
      total += size;
      if (total > byteCap) {
        tooLarge = true;
        return false;
      }
      for (std::int64_t done = 0; done < size;) {
        const ssize_t n = ::write(out, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          writeError = errno;
          return false;
        }
        done += n;
      }
      return true;
    });
    if (::close(out) != 0 && writeError == 0) writeError = errno;
    if (tooLarge) throw FormatException(QStringLiteral("Workspace archive is too large when unpacked"));
    if (writeError != 0) throw FileSystemException::fromErrno(writeError, QStringLiteral("Cannot write file"), file.target);
    if (!read) throw FormatException(QStringLiteral("Archive entry cannot be read: ") + file.entry.name);
  }
  flushFileSystemOf(stagingRoot);
}

void requirePlainCharacterId(const QString& id) {
  if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) ||
      id == QLatin1String(".") || id == QLatin1String("..")) {
    throw ArgumentError(QStringLiteral("Invalid argument (characterId): must be a plain name: ") + id);
  }
}

// Column and value of a payload field, when present and not null.
void addField(const Json& payload, const char* key, const char* column, bool number, bool whole, const QString& id,
              QStringList& columns, std::vector<sql::SqlValue>& values) {
  const auto found = payload.find(key);
  if (found == payload.end() || found->is_null()) return;
  if (!number) {
    if (!found->is_string()) throw FormatException(QStringLiteral("Payload of %1: %2 must be text").arg(id, key));
    values.emplace_back(toQString(found->get<std::string>()));
  } else if (whole) {
    if (!found->is_number_integer()) {
      throw FormatException(QStringLiteral("Payload of %1: %2 must be a whole number").arg(id, key));
    }
    values.emplace_back(static_cast<long long>(found->get<std::int64_t>()));
  } else {
    if (!found->is_number()) throw FormatException(QStringLiteral("Payload of %1: %2 must be a number").arg(id, key));
    values.emplace_back(found->get<double>());
  }
  columns << QString::fromLatin1(column);
}

void insertCharacter(ProjectDatabase& database, const QString& projectId, const QString& id, const Json& payload) {
  QStringList columns{QStringLiteral("asset_id"), QStringLiteral("project_id"), QStringLiteral("display_name")};
  std::vector<sql::SqlValue> values{id, projectId};
  const auto name = payload.find("displayName");
  if (name == payload.end() || name->is_null()) {
    values.emplace_back(id);
  } else if (name->is_string()) {
    values.emplace_back(toQString(name->get<std::string>()));
  } else {
    throw FormatException(QStringLiteral("Payload of %1: displayName must be text").arg(id));
  }
  const struct {
    const char* key;
    const char* column;
    bool number;
    bool whole;
  } fields[] = {{"alias", "alias", false, false},         {"biography", "biography", false, false},
                {"personality", "personality", false, false}, {"gender", "gender", false, false},
                {"age", "age", true, true},                {"heightCm", "height_cm", true, false},
                {"hair", "hair", false, false},            {"eyes", "eyes", false, false},
                {"skin", "skin", false, false}};
  for (const auto& field : fields) addField(payload, field.key, field.column, field.number, field.whole, id, columns, values);
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  database.execute(QStringLiteral("INSERT INTO \"characters\" (\"%1\") VALUES (%2)")
                       .arg(columns.join(QStringLiteral("\", \"")), marks.join(QStringLiteral(", "))),
                   values);
}

bool characterExists(ProjectDatabase& database, const QString& id) {
  return !database.query(QStringLiteral("SELECT 1 FROM \"characters\" WHERE \"asset_id\" = ?"), {id}).empty();
}

}  // namespace

QCoro::Task<void> WorkspaceImportService::settleInterruptedImports(ProjectPackage package, ProjectDatabaseHandle database,
                                                                  async::StopFlag stop) {
  const QString packageRoot = package.root();
  const QString root = WorkspaceFileNamespace(package).novelRoot();
  // The files on workers (a staging folder left behind is as large as the
  // novel it held), the rows here, in the order they always went.
  struct Found {
    bool inside = false;
    std::vector<DirectEntry> placed;
  };
  const auto list = [packageRoot, root] {
    Found found;
    // A novel folder reached through a link is not the package's to settle.
    found.inside = fs::isFolderInside(packageRoot, root);
    if (!found.inside) return found;
    removeStagingFolders(packageRoot, root);
    for (DirectEntry& novel : listDirectEntries(root)) {
      if (novel.kind != DirectEntry::Kind::folder) continue;
      if (fs::exists(novel.path + QLatin1Char('/') + kPlacementMarker)) found.placed.push_back(std::move(novel));
    }
    return found;
  };
  const Found found = co_await async::runOnWorker(list);
  if (found.inside) {
    for (const DirectEntry& novel : found.placed) {
      if (stop.raised()) co_return;
      co_await settlePlacement(database, packageRoot, novel.name, novel.path);
    }
    // An import makes the folders before its staging folder; killed, it
    // leaves them empty.
    const auto removeEmpty = [packageRoot, root] {
      if (fs::removeFolderInsideIfEmpty(packageRoot, root)) {
        fs::removeFolderInsideIfEmpty(packageRoot, paths::dirName(root));
      }
    };
    co_await async::runOnWorker(removeEmpty);
  }
  if (stop.raised()) co_return;
  // A token left without its marker: the import committed and took the
  // marker away, then was killed. The range holds every key with the
  // prefix and only those (';' follows ':').
  const QString prefix = placementKeyOf(QString());
  const sql::Expr left = db::ProjectMetadataTable::key.greaterOrEqual(prefix) &&
                         db::ProjectMetadataTable::key.lessThan(prefix.chopped(1) + QLatin1Char(';'));
  if (!database->projectMetadata().select({.where = left}).empty()) {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
    database->deleteWhere<db::ProjectMetadataTable>(left);
  }
}

WorkspaceArchiveTooLargeException::WorkspaceArchiveTooLargeException(QString path, qint64 length, qint64 cap)
    : ZelkException(QStringLiteral("Workspace archive exceeds the size cap: %1 bytes > %2 bytes (%3).")
                        .arg(length)
                        .arg(cap)
                        .arg(path)) {}

std::optional<QString> OpenWorkspaceArchive::characterRepresentation() const {
  const auto found = m_manifest.find("characterRepresentation");
  if (found == m_manifest.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw FormatException(QStringLiteral("characterRepresentation must be text"));
  return toQString(found->get<std::string>());
}

WorkspaceImportService::WorkspaceImportService(ProjectPackage package, ProjectDatabase& database, qint64 sizeCap,
                                               UnpackLimits limits)
    : m_package(std::move(package)), m_database(database), m_sizeCap(sizeCap), m_limits(limits) {}

QCoro::Task<std::shared_ptr<const OpenWorkspaceArchive>> WorkspaceImportService::preflightArchive(QString file,
                                                                                                 qint64 sizeCap) {
  const QFileInfo info(file);
  if (info.exists() && info.size() > sizeCap) throw WorkspaceArchiveTooLargeException(file, info.size(), sizeCap);
  const auto open = [file] {
    auto archive = std::make_shared<PortableArchive>(PortableArchive::open(file));
    const PortableArchiveEntry* entry = archive->findFile(WorkspaceExportService::kManifestName);
    if (entry == nullptr) throw FormatException(QStringLiteral("Missing workspace export manifest"));
    const std::optional<QByteArray> bytes = archive->read(*entry, kManifestMaxBytes);
    if (!bytes) throw FormatException(QStringLiteral("Workspace export manifest cannot be read"));
    Json manifest = parseJson(*bytes);
    if (!manifest.is_object()) throw FormatException(QStringLiteral("Workspace export manifest is not an object"));
    return std::make_shared<const OpenWorkspaceArchive>(file, std::move(*archive), std::move(manifest));
  };
  co_return co_await async::runOnWorker(open);
}

QCoro::Task<WorkspaceRestoreResult> WorkspaceImportService::restoreNovel(
    QString file, WorkspaceImportCollisionChoice collision, std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
  const auto* opened = dynamic_cast<const OpenWorkspaceArchive*>(preflight.get());
  if (opened == nullptr) throw ArgumentError(QStringLiteral("Invalid argument (preflight): not a read archive"));
  const QString expected = QDir::cleanPath(QFileInfo(opened->sourcePath()).absoluteFilePath());
  if (QDir::cleanPath(QFileInfo(file).absoluteFilePath()) != expected) {
    throw ArgumentError(QStringLiteral("Invalid argument (archive): does not match the preflight source file (%1): %2")
                            .arg(opened->sourcePath(), file));
  }
  const Json& manifest = opened->manifest();
  const auto text = [&manifest](const char* key) -> std::optional<std::string> {
    const auto found = manifest.find(key);
    if (found == manifest.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  if (text("format") != "zelk-workspace-export" || text("workspaceType") != "novel") {
    throw FormatException(QStringLiteral("Archive is not a Novel workspace export"));
  }
  const auto version = manifest.find("version");
  if (version == manifest.end() || !version->is_number() || version->get<double>() != 1.0) {
    throw FormatException(QStringLiteral("Unsupported Novel workspace export version"));
  }
  const auto idValue = manifest.find("workspaceId");
  if (idValue != manifest.end() && !idValue->is_string() && !idValue->is_null()) {
    throw FormatException(QStringLiteral("workspaceId must be text"));
  }
  const QString novelId = idValue != manifest.end() && idValue->is_string() ? toQString(idValue->get<std::string>())
                                                                             : QString();
  if (novelId.trimmed().isEmpty()) throw FormatException(QStringLiteral("Missing Novel workspace ID"));
  const WorkspaceFileNamespace names(m_package);
  const QString novelFolder = names.novelDirectory(novelId);
  const QString packageRoot = m_package.root();
  co_await settlePlacement(m_database, packageRoot, novelId, novelFolder);
  const bool exists = QFileInfo::exists(novelFolder);
  if (exists && collision == WorkspaceImportCollisionChoice::skip) co_return WorkspaceRestoreResult{0, true};

  const auto linksValue = manifest.find("links");
  if (linksValue == manifest.end() || !linksValue->is_array()) {
    throw FormatException(QStringLiteral("Novel export requires a link manifest"));
  }
  std::vector<NovelCharacterLink> links;
  for (const Json& item : *linksValue) {
    if (!item.is_object()) throw FormatException(QStringLiteral("A link of the manifest is not an object"));
    links.push_back(NovelCharacterLink::fromJson(item));
  }
  for (const NovelCharacterLink& link : links) {
    if (link.novelWorkspaceId() != novelId) throw FormatException(QStringLiteral("Link provenance targets another Novel"));
  }
  if (exists && collision == WorkspaceImportCollisionChoice::fail) {
    throw StateError(QStringLiteral("Novel workspace already exists; collision decision is required."));
  }
  const bool adopt = exists;
  const std::optional<QString> representation = opened->characterRepresentation();
  const bool embedding = representation && *representation != QLatin1String("reference_manifest");

  // Entries are checked whole before anything is written.
  const PortableArchive& archive = opened->archive();
  const QString root = names.novelRoot();
  const QString staging = root + QLatin1Char('/') + kStagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::vector<StagedFile> files;
  std::map<QString, const PortableArchiveEntry*> payloads;
  if (!adopt) {
    if (static_cast<qint64>(archive.entries().size()) > m_limits.entries) {
      throw FormatException(QStringLiteral("Workspace archive has too many entries"));
    }
    qint64 declared = 0;
    for (const PortableArchiveEntry& entry : archive.entries()) {
      if (entry.kind == PortableArchiveEntry::Kind::link) workspaceEntryEscapes();
      // A "folder" with content is a file whose name ends in "/".
      const bool file = entry.kind == PortableArchiveEntry::Kind::file || entry.declaredSize > 0;
      if (!file || entry.name == WorkspaceExportService::kManifestName) continue;
      files.push_back({entry, stagedPathOf(staging, entry.name)});
      declared += std::max<std::int64_t>(entry.declaredSize, 0);
      const QString normal = normalizedWorkspaceEntryName(entry.name);
      if (normal.startsWith(kCharactersPrefix) && normal.endsWith(QStringLiteral(".json"))) {
        payloads[normal.mid(kCharactersPrefix.size()).chopped(5)] = &entry;
      }
    }
    if (declared > m_limits.bytes) throw FormatException(QStringLiteral("Workspace archive is too large when unpacked"));
  } else if (embedding) {
    // Adopting keeps the folder, but a link may name a character the
    // project lacks: its payload adds it, as a new import would.
    for (const PortableArchiveEntry& entry : archive.entries()) {
      if (entry.kind == PortableArchiveEntry::Kind::link) continue;
      const QString normal = normalizedWorkspaceEntryName(entry.name);
      if (normal.startsWith(kCharactersPrefix) && normal.endsWith(QStringLiteral(".json"))) {
        payloads[normal.mid(kCharactersPrefix.size()).chopped(5)] = &entry;
      }
    }
  }

  // Every step that waits on the disk runs on a worker, in this order.
  const auto prepare = [packageRoot, root] {
    // A link where the novels' folder should be would take the novel out
    // of the package: refused before anything is written.
    fs::createFoldersInside(packageRoot, root);
    // A staging folder an interrupted import left behind goes first.
    removeStagingFolders(packageRoot, root);
  };
  co_await async::runOnWorker(prepare);
  bool placed = false;
  const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::exception_ptr failure;
  try {
    const PortableArchive* source = &archive;
    const qint64 byteCap = m_limits.bytes;
    // The folder is placed, its name flushed, before the commit that names
    // it: a commit on the disk never lacks its folder. Until the commit,
    // its marker's token is one the database lacks, so the next settle
    // takes a placement cut short away.
    const auto stage = [source, files, staging, byteCap, adopt, packageRoot, token, novelFolder] {
      fs::createFoldersInside(packageRoot, staging);
      if (adopt) return;
      extractFiles(source, files, staging, byteCap);
      fs::writeFileInside(packageRoot, staging + QLatin1Char('/') + kPlacementMarker, token.toUtf8());
      fs::renameInside(packageRoot, staging, novelFolder);
      try {
        fs::syncDirectory(paths::dirName(novelFolder));
      } catch (...) {
        // Back to the staging name, which the failure takes away.
        fs::renameInside(packageRoot, novelFolder, staging);
        throw;
      }
    };
    co_await async::runOnWorker(stage);
    placed = !adopt;
    const QString projectId = m_package.projectId();
    // Held for the transaction only: never across the waits after it.
    sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database);
    const int restored = m_database->transaction([&] {
      NovelCharacterLinkRepository repository(m_database, projectId);
      std::set<QString> present;
      if (adopt) {
        for (const NovelCharacterLink& link : repository.listForNovel(novelId)) present.insert(link.linkId());
      }
      if (embedding) {
        for (const NovelCharacterLink& link : links) {
          requirePlainCharacterId(link.characterId());
          if (!adopt && characterExists(m_database, link.characterId())) {
            throw StateError(QStringLiteral("Canonical character %1 already exists; embedded snapshot/fork restore "
                                            "must not overwrite.")
                                 .arg(link.characterId()));
          }
        }
        for (const NovelCharacterLink& link : links) {
          // An adopted link already present needs no character of its own.
          if (adopt && present.count(link.linkId()) > 0) continue;
          const auto found = payloads.find(link.characterId());
          if (found == payloads.end()) {
            throw FormatException(QStringLiteral("Missing embedded character payload for ") + link.characterId());
          }
          if (characterExists(m_database, link.characterId())) continue;
          const std::optional<QByteArray> bytes = archive.read(*found->second, kPayloadMaxBytes);
          if (!bytes) throw FormatException(QStringLiteral("Payload of %1 cannot be read").arg(link.characterId()));
          const Json payload = parseJson(*bytes);
          if (!payload.is_object()) {
            throw FormatException(QStringLiteral("Payload of %1 is not an object").arg(link.characterId()));
          }
          insertCharacter(m_database, projectId, link.characterId(), payload);
        }
      }
      if (!adopt) {
        m_database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(placementKeyOf(novelId), token));
      }
      int count = 0;
      for (const NovelCharacterLink& link : links) {
        if (present.count(link.linkId()) > 0) continue;
        repository.create(link);
        ++count;
      }
      return count;
    });
    passed.reset();
    placed = false;
    try {
      co_await settlePlacement(m_database, packageRoot, novelId, novelFolder);
    } catch (const std::exception&) {
      // Committed: the next run removes the marker.
    }
    const auto removeStaging = [packageRoot, staging] { fs::removeTreeInside(packageRoot, staging); };
    co_await async::runOnWorker(removeStaging);
    co_return WorkspaceRestoreResult{restored, false};
  } catch (...) {
    failure = std::current_exception();
  }
  // The novel's files go with what failed, on a worker: they grow with it.
  const auto undo = [packageRoot, novelFolder, staging, placed] {
    if (placed) fs::removeTreeInside(packageRoot, novelFolder);
    fs::removeTreeInside(packageRoot, staging);
  };
  co_await async::runOnWorker(undo);
  std::rethrow_exception(failure);
}

}  // namespace zelk
