/*
 * Keeps the list of known projects in one JSON file and repairs it as it is read. Public
 * operations queue on one mutex and run an unlocked body; changes load the list, alter it, save it
 * and append to an audit log. Loading does more than decode: it restores a backup, applies
 * tombstones, completes interrupted moves, clears or sets aside leftover packages and admits
 * finished ones that carry a creation marker, so a load can write to disk. The list is saved
 * before creation markers and move leftovers are removed, which lets a later load repeat a cut-off
 * repair.
 */
#include "project_store/persistence/project_registry_service.h"

#include "core/platform/file_lock.h"

#include "core/async/async_mutex.h"
#include "core/async/worker.h"
#include "core/diagnostics/error_hooks.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "project_store/persistence/import_stash_recovery.h"
#include "project_store/persistence/move_file_operations.h"
#include "project_store/persistence/project_move_recovery.h"
#include "project_store/persistence/project_move_recovery_sink.h"
#include "project_store/persistence/project_recovery_service.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package.h"
#include "project_store/project_package/project_package_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

using Entries = std::vector<ProjectModel>;

// The exception type decides what readWithFallback does: ProjectRegistryUnreadableException makes
// it turn to the backup, while other errors pass straight to the caller. A missing file is an
// empty list, not an error.
Entries decodeRegistry(const QString& file) {
  if (!fs::exists(file)) return {};
  QByteArray text;
  try {
    text = fs::readFile(file);
  } catch (const fs::UnusableFileException& error) {
    throw ProjectRegistryUnreadableException(file, error.toString());
  }
  Json json;
  try {
    json = parseJson(text);
  } catch (const FormatException& error) {
    throw ProjectRegistryUnreadableException(file, error.toString());
  }
  if (!json.is_object()) {
    throw ProjectRegistryUnreadableException(
        file, FormatException(QStringLiteral("Project registry must be a JSON object")).toString());
  }
  const auto version = json.find("schemaVersion");
  const Json stored = version == json.end() ? Json(nullptr) : *version;
  // Thrown as a plain FormatException, outside the conversions above and below, so a file with
  // version 2, or with no version at all, stays in place instead of being replaced by its backup.
  if (!stored.is_number_integer() || stored.get<std::int64_t>() != 1) {
    throw FormatException(QStringLiteral("Unsupported project registry schema version: ") +
                          toQString(toCompactJson(stored)));
  }
  Entries entries;
  const auto projects = json.find("projects");
  if (projects == json.end()) return entries;
  try {
    if (!projects->is_array()) throw FormatException(QStringLiteral("\"projects\" must be a list"));
    for (const Json& item : *projects) {
      if (!item.is_object()) throw FormatException(QStringLiteral("A project entry must be a JSON object"));
      // One bad entry makes the whole file unreadable; skipping it would let the next save drop
      // that project from the list.
      entries.push_back(ProjectModel::fromJson(item));
    }
  } catch (const FormatException& error) {
    throw ProjectRegistryUnreadableException(file, error.toString());
  }
  return entries;
}

// Lenient: anything unreadable is no tombstones at all.
QStringList readTombstones(const QString& file) {
  QStringList ids;
  try {
    if (!fs::exists(file)) return ids;
    const Json json = parseJson(fs::readFile(file));
    if (!json.is_array()) return ids;
    for (const Json& item : json) {
      if (item.is_string()) ids.push_back(toQString(item.get<std::string>()));
    }
  } catch (const ZelkException&) {
    ids.clear();
  }
  return ids;
}

// Its flush waits for the disk: on a worker, the caller going on after it.
QCoro::Task<void> writeTombstones(QString file, QStringList ids) {
  Json json = Json::array();
  for (const QString& id : ids) json.push_back(toStd(id));
  auto write = [file, text = QByteArray::fromStdString(toPrettyJson(json, true))] { fs::writeFileSynced(file, text); };
  co_await async::runOnWorker(std::move(write));
}

// Code-unit order, as QString compares.
void sortTexts(QStringList& texts) { std::sort(texts.begin(), texts.end()); }

bool hasId(const Entries& entries, const QString& id) {
  return std::any_of(entries.begin(), entries.end(), [&](const ProjectModel& e) { return e.id() == id; });
}

// Whether the registry's records name `id` as once listed: removed by the
// user (a tombstone) or registered (an upsert in the audit).
bool wasEverListed(const QString& registryFile, const QString& id) {
  if (readTombstones(ProjectRegistryService::tombstonePathOf(registryFile)).contains(id)) return true;
  QFile audit(ProjectRegistryService::auditLogPathOf(registryFile));
  if (!audit.open(QIODevice::ReadOnly)) return false;
  const std::string wanted = toStd(id);
  for (const QByteArray& line : audit.readAll().split('\n')) {
    // A cheap text search spares parsing lines without the id's text. It may let too much through,
    // as a search for p1 also hits p12, so the parsed id is compared in full below.
    if (!line.contains(wanted.c_str())) continue;
    try {
      const Json record = parseJson(line);
      const auto op = record.find("op");
      const auto named = record.find("id");
      // Only "upsert" lines count, so the op text written by upsertUnlocked must stay the same as
      // here. The log is trimmed to its newest lines, so an old registration can have dropped out
      // of it.
      if (op != record.end() && *op == "upsert" && named != record.end() && *named == wanted) return true;
    } catch (const FormatException&) {
    }
  }
  return false;
}

std::optional<ProjectManifest> readManifest(const QString& file) {
  try {
    return ProjectManifest::fromJsonText(fs::readFile(file));
  } catch (const ZelkException&) {
    return std::nullopt;
  }
}

}  // namespace

ProjectRegistryUnreadableException::ProjectRegistryUnreadableException(QString path, QString error)
    : ZelkException(QStringLiteral("registry at ") + path + QStringLiteral(" is not a readable project registry (") +
                    error + QLatin1Char(')')),
      m_path(std::move(path)),
      m_error(std::move(error)) {}

// The clock and the move operations are kept as pointers, so both must outlive the service. Paths
// may be absent; the first call that needs them then fails in requirePaths().
ProjectRegistryService::ProjectRegistryService(std::optional<ProjectPaths> paths, const Clock& clock,
                                               const MoveFileOperations& moves)
    : m_paths(std::move(paths)), m_clock(&clock), m_moveOperations(&moves), m_mutex(std::make_unique<AsyncMutex>()) {}

const MoveFileOperations& ProjectRegistryService::platformMoves() { return MoveFileOperations::platform(); }

QCoro::Task<QString> ProjectRegistryService::registryFile() const {
  const QString file = co_await requirePaths().registry();
  co_return file;
}

ProjectRegistryService::~ProjectRegistryService() = default;

QString ProjectRegistryService::instanceNonce(const Clock& clock) {
  // Built on the first call and kept for the life of the process, so a clock passed later has no
  // effect. Process 4711 making its first call at microsecond 255 would get 4711-ff.
  static const QString nonce = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                               QString::number(clock.now().microsecondsSinceEpoch(), 16);
  return nonce;
}

const ProjectPaths& ProjectRegistryService::requirePaths() const {
  if (!m_paths) throw StateError(QStringLiteral("ProjectRegistryService requires rootDirectory or paths"));
  return *m_paths;
}

// The lock is taken only in the public methods. The unlocked bodies call loadUnlocked() and save()
// directly, so a load, change and save stay one turn among the calls on this instance. The service
// must stay alive until the returned task ends, as the lambdas hold a plain this.
QCoro::Task<std::vector<ProjectModel>> ProjectRegistryService::load() {
  return m_mutex->run([this] { return loadUnlocked(); });
}

QCoro::Task<void> ProjectRegistryService::upsert(ProjectModel model) {
  return m_mutex->run([this, model] { return upsertUnlocked(model); });
}

QCoro::Task<void> ProjectRegistryService::remove(QString id) {
  return m_mutex->run([this, id] { return removeUnlocked(id); });
}

QCoro::Task<void> ProjectRegistryService::recordOpened(QString id, DateTime at) {
  return m_mutex->run([this, id, at] { return recordOpenedUnlocked(id, at); });
}

// The order of repairs matters: backup and tombstones first, moves next, then leftover packages,
// with new admissions last, so that folders are judged against a list the earlier steps have
// corrected. Callers must hold the mutex.
QCoro::Task<std::vector<ProjectModel>> ProjectRegistryService::loadUnlocked() {
  const ProjectPaths& paths = requirePaths();
  const QString file = co_await paths.registry();
  const QString root = co_await paths.root();
  const auto& recovery = ProjectRecoveryService::instance();

  // Taken before recovery, which may put the backup in place: a file that was missing at this
  // point still goes through the tombstone check, although it may exist by the time it is read.
  const bool existed = fs::exists(file);
  // Putting the backup back after a cut-short write flushes its name: on a
  // worker, as the writes themselves.
  auto recover = [&recovery, file] { recovery.recoverIfInterrupted(file); };
  co_await async::runOnWorker(std::move(recover));
  try {
    ImportStashRecovery::recoverInterruptedImportStashes(root, *m_clock);
  } catch (const FileSystemException&) {
  }

  // So does taking the backup for an unreadable file.
  auto readFile = [&recovery, file] {
    return recovery.readWithFallback<ProjectRegistryUnreadableException>(file, decodeRegistry);
  };
  auto read = co_await async::runOnWorker(std::move(readFile));
  Entries entries = std::move(read.value);

  if (read.fromBackup || !existed) {
    // Only a registry taken from its backup, or rebuilt from nothing, can
    // hold entries that were removed since.
    const QStringList tombstones = readTombstones(tombstonePathOf(file));
    if (!tombstones.isEmpty()) {
      const auto before = entries.size();
      std::erase_if(entries, [&](const ProjectModel& e) { return tombstones.contains(e.id()); });
      if (entries.size() != before) {
        // The saved list no longer names these ids, so save() keeps their tombstones for the next
        // recovery.
        co_await save(file, entries);
        co_return entries;
      }
    }
  }

  // Collects the results of both recoveries. Each runs in its own try block, so a file error in
  // one leaves the other to run, and what was gathered before the error is still used below.
  ProjectMoveRecoverySink moves;
  try {
    ProjectMoveRecovery::recoverRecordedMoves(file, moves, *m_moveOperations);
  } catch (const FileSystemException&) {
  }
  try {
    ProjectMoveRecovery::recoverInterruptedMovesInto(root, moves, *m_moveOperations);
  } catch (const FileSystemException&) {
  }
  if (moves.hasRenames()) {
    // Each rename reaches the disk before the registry names its new place.
    const MoveFileOperations* operations = m_moveOperations;
    auto flush = [&moves, operations] { moves.flushRenames(*operations); };
    co_await async::runOnWorker(flush);
  }
  bool moved = false;
  for (const RolledMove& rolled : moves.rolled()) {
    const auto known =
        std::find_if(entries.begin(), entries.end(), [&](const ProjectModel& e) { return e.id() == rolled.projectId; });
    if (known != entries.end()) {
      *known = known->copyWith({.localPath = rolled.folder});
      moved = true;
    } else if (auto adopted = ProjectMoveRecovery::admitMarkedMovePackage(rolled.folder, rolled.projectId, *m_clock)) {
      entries.push_back(std::move(*adopted));
      moved = true;
    }
  }
  // Saved before the cleanup: a crash in between leaves spare files at the source, whereas the
  // other order could leave the list naming a folder already deleted.
  if (moved) co_await save(file, entries);
  if (!moves.cleanups().empty()) {
    // Deleting what is left of a source grows with the project.
    const MoveFileOperations* operations = m_moveOperations;
    auto finish = [&moves, operations] { moves.finish(*operations); };
    co_await async::runOnWorker(finish);
  }
  for (const ProjectModel& entry : entries) {
    if (ProjectMoveRecovery::isMoving(entry.id())) continue;
    if (moves.keptFolders().contains(paths::canonicalize(entry.localPath()))) continue;
    ProjectMoveRecovery::consumeMoveMarkerQuietly(entry.localPath() + QLatin1Char('/') +
                                                  ProjectPackage::kMovePendingMarkerName);
  }

  // Filled by reference, so the parents of folders renamed before a file error are still synced
  // below.
  QStringList setAsideIn;
  try {
    // A list taken from its backup, or rebuilt from nothing, may lack a
    // package the user kept: what it cannot account for is set aside, never
    // deleted.
    removeUnfinishedCreations(root, entries, file, read.fromBackup || !existed, setAsideIn);
  } catch (const FileSystemException&) {
  }
  if (!setAsideIn.isEmpty()) {
    auto flush = [setAsideIn] {
      for (const QString& folder : setAsideIn) {
        try {
          fs::syncDirectory(folder);
        } catch (const FileSystemException&) {
        }
      }
    };
    co_await async::runOnWorker(std::move(flush));
  }
  // Reading a manifest that a crash damaged puts its backup back, with
  // flushes: on a worker, handed what it reads.
  auto admit = [root, known = entries, now = m_clock->nowUtc()] { return admitMarkedCreations(root, known, now); };
  Entries admitted = co_await async::runOnWorker(std::move(admit));
  if (admitted.empty()) co_return entries;
  for (const ProjectModel& model : admitted) entries.push_back(model);
  // The markers go only after the save. If the process dies in between, the next load finds the id
  // listed and merely drops the marker; removed first, the marker would be gone with the project
  // still unlisted.
  co_await save(file, entries);
  for (const ProjectModel& model : admitted) {
    fs::removeFileQuietly(model.localPath() + QLatin1Char('/') + ProjectPackage::kCreationMarkerName);
  }
  co_return entries;
}

// Finds packages whose creation finished but never reached the list. A package qualifies only when
// its marker and its manifest both name the id in the folder name and its database file exists.
// The entry takes name, description, creation time and version from the marker, while updatedAt
// and lastOpenedAt become the time passed in.
std::vector<ProjectModel> ProjectRegistryService::admitMarkedCreations(const QString& folder, const Entries& known,
                                                                       DateTime now) {
  Entries admitted;
  if (!fs::isDirectory(folder)) return admitted;
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    if (entry.kind != DirectEntry::Kind::folder || !entry.name.endsWith(ProjectPackage::kSuffix)) continue;
    const QString id = entry.name.chopped(ProjectPackage::kSuffix.size());
    const ProjectPackage package(id, entry.path);
    if (!fs::exists(package.creationMarkerFile())) continue;
    const auto marker = readManifest(package.creationMarkerFile());
    if (!marker || marker->projectId() != id) continue;
    if (!fs::exists(package.manifestFile()) || !fs::exists(package.databaseFile())) continue;
    Json manifest;
    try {
      manifest = ProjectManifest::readJsonWithFallback(package.manifestFile());
    } catch (const ZelkException&) {
      continue;
    }
    const auto manifestId = manifest.is_object() ? manifest.find("projectId") : manifest.end();
    if (!manifest.is_object() || manifestId == manifest.end() || !manifestId->is_string() ||
        toQString(manifestId->get<std::string>()) != id) {
      continue;
    }
    if (hasId(known, id) || hasId(admitted, id)) {
      fs::removeFileQuietly(package.creationMarkerFile());
      continue;
    }
    admitted.emplace_back(ProjectModel::Fields{.id = id,
                                               .name = marker->name(),
                                               .description = marker->description(),
                                               .createdAt = marker->createdAt(),
                                               .updatedAt = now,
                                               .lastOpenedAt = now,
                                               .localPath = entry.path,
                                               .version = marker->projectVersion(),
                                               .thumbnailPath = std::nullopt,
                                               .tags = {}});
  }
  return admitted;
}

// Handles package folders that the list does not name. An import marker that nobody holds leads to
// one of three ends: a project once listed loses only the marker, under a recovered list the
// folder is renamed aside, and otherwise it is deleted. Unfinished creations are removed only when
// the list was not recovered.
void ProjectRegistryService::removeUnfinishedCreations(const QString& folder, const Entries& known,
                                                       const QString& registryFile, bool listRecovered,
                                                       QStringList& setAsideIn) const {
  if (!fs::isDirectory(folder)) return;
  QSet<QString> registeredFolders;
  // Matching by folder as well as by id protects a listed project whose folder name differs from
  // its id.
  for (const ProjectModel& entry : known) registeredFolders.insert(paths::canonicalize(entry.localPath()));
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    if (entry.kind != DirectEntry::Kind::folder || !entry.name.endsWith(ProjectPackage::kSuffix)) continue;
    const ProjectPackage package(entry.name.chopped(ProjectPackage::kSuffix.size()), entry.path);
    if (hasId(known, package.projectId()) || registeredFolders.contains(paths::canonicalize(entry.path))) continue;
    // A portable import killed before its registration, whole or not; one
    // still running holds its marker.
    const QString importMarker = entry.path + QLatin1Char('/') + kImportMarkerName;
    // A held marker only skips this block; the folder then goes on to the creation check below.
    if (fs::exists(importMarker) && !FileLock::isHeld(importMarker)) {
      // A package the list once named was kept by the user, whatever its
      // marker says (an import killed between its registration and the
      // marker's removal leaves one).
      if (wasEverListed(registryFile, package.projectId())) {
        fs::removeFileQuietly(importMarker);
        continue;
      }
      if (listRecovered) {
        const QString aside = setAsideUnaccounted(registryFile, package, known.size());
        if (!setAsideIn.contains(paths::dirName(aside))) setAsideIn << paths::dirName(aside);
        continue;
      }
      try {
        fs::removeRecursive(package.root());
      } catch (const FileSystemException&) {
      }
      continue;
    }
    if (listRecovered || !ProjectPackageService::isUnfinishedCreation(package)) continue;
    try {
      ProjectPackageService::removeUnfinishedCreation(package);
    } catch (const FileSystemException&) {
    }
  }
}

// Renames the package within its parent folder and returns the new path: p1.zelkproject becomes
// p1.zelkproject.set-aside- followed by the time in microseconds. The caller gathers the parent
// folder so that loadUnlocked can sync it afterwards.
QString ProjectRegistryService::setAsideUnaccounted(const QString& registryFile, const ProjectPackage& package,
                                                    std::size_t listed) const {
  // Out of the package suffix, so no later load takes it for a cut-short
  // import; the marker stays inside as the record of what it was.
  const QString aside = package.root() + QStringLiteral(".set-aside-") +
                        QString::number(m_clock->nowUtc().microsecondsSinceEpoch());
  fs::renamePath(package.root(), aside);
  appendAudit(registryFile, "set-aside", package.projectId(), listed);
  reportPlatformError(std::make_exception_ptr(StateError(
      QStringLiteral("The project list was recovered and does not name the project folder %1; it was kept as %2")
          .arg(package.root(), aside))));
  return aside;
}

// Replaces the stored list, then records it in the audit, then withdraws the tombstones of ids
// that are listed again. A failed write ends it before the other two, so neither reflects a list
// that was not stored.
QCoro::Task<void> ProjectRegistryService::save(QString registryFile, std::vector<ProjectModel> entries) {
  // The write makes the registry's folder when missing, with its flushes.
  Json projects = Json::array();
  for (const ProjectModel& model : entries) projects.push_back(model.toJson());
  Json json = Json::object();
  json["schemaVersion"] = 1;
  json["projects"] = std::move(projects);
  co_await ProjectRecoveryService::instance().atomicWrite(toQString(toPrettyJson(json, true)), registryFile);
  appendAudit(registryFile, "save", std::nullopt, entries.size());

  const QString tombstoneFile = tombstonePathOf(registryFile);
  QStringList remaining;
  bool rewrite = false;
  try {
    if (!fs::exists(tombstoneFile)) co_return;
    const QStringList before = readTombstones(tombstoneFile);
    for (const QString& id : before) {
      if (!hasId(entries, id)) remaining.push_back(id);
    }
    sortTexts(remaining);
    if (remaining.isEmpty()) {
      fs::removeFile(tombstoneFile);
    } else {
      // With tombstones a and b and a list that holds b, remaining is a alone, and 1 < 2 asks for
      // a rewrite. If neither is listed, the file stays untouched.
      rewrite = remaining.size() < before.size();
    }
  } catch (const FileSystemException&) {
  }
  if (!rewrite) co_return;
  try {
    co_await writeTombstones(tombstoneFile, remaining);
  } catch (const FileSystemException&) {
  }
}

// Appends one JSON object as one line, with the list size under "after", then cuts the log back to
// its newest kAuditLogLines lines. wasEverListed() reads these lines back, so changing the "op" or
// "id" key changes what it finds.
void ProjectRegistryService::appendAudit(const QString& registryFile, const char* op,
                                         const std::optional<QString>& id, std::size_t after) const {
  Json line = Json::object();
  line["ts"] = toStd(m_clock->nowUtc().toIso8601String());
  line["instance"] = toStd(instanceNonce(*m_clock));
  line["op"] = op;
  if (id) line["id"] = toStd(*id);
  line["after"] = after;
  const QString logFile = auditLogPathOf(registryFile);
  // The audit is a record for people, never a reason to fail an operation.
  QFile file(logFile);
  if (!file.open(QIODevice::Append)) return;
  file.write(QByteArray::fromStdString(toCompactJson(line)) + '\n');
  file.flush();
  file.close();
  if (!file.open(QIODevice::ReadOnly)) return;
  QList<QByteArray> lines = file.readAll().split('\n');
  file.close();
  // Text ending in a newline splits into one empty item too many: two lines give three items.
  // Dropping it keeps the count right.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.size() <= kAuditLogLines) return;
  QByteArray kept;
  for (auto it = lines.end() - kAuditLogLines; it != lines.end(); ++it) kept += *it + '\n';
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(kept);
}

// The load may already have admitted this very project through its creation marker, so the id is
// looked up in the fresh list and its entry replaced; appending blindly would list it twice.
QCoro::Task<void> ProjectRegistryService::upsertUnlocked(ProjectModel model) {
  Entries entries = co_await loadUnlocked();
  const auto existing =
      std::find_if(entries.begin(), entries.end(), [&](const ProjectModel& e) { return e.id() == model.id(); });
  if (existing != entries.end()) {
    *existing = model;
  } else {
    entries.push_back(model);
  }
  const QString file = co_await requirePaths().registry();
  co_await save(file, entries);
  appendAudit(file, "upsert", model.id(), entries.size());
  // Last, because until the list is saved the marker is what lets a later load admit the package.
  fs::removeFileQuietly(model.localPath() + QLatin1Char('/') + ProjectPackage::kCreationMarkerName);
}

QCoro::Task<void> ProjectRegistryService::recordOpenedUnlocked(QString id, DateTime at) {
  Entries entries = co_await loadUnlocked();
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const ProjectModel& e) { return e.id() == id; });
  // An id that is not listed is no error: no entry is added, and neither a save nor an audit line
  // follows here.
  if (entry == entries.end()) co_return;
  *entry = entry->copyWith({.lastOpenedAt = at});
  const QString file = co_await requirePaths().registry();
  co_await save(file, entries);
  appendAudit(file, "opened", id, entries.size());
}

// The tombstone is written before the entry goes, because the backup kept by the save can still
// list the project and a later recovery from it would bring the project back. A failed tombstone
// write ends the removal before the list is touched.
QCoro::Task<void> ProjectRegistryService::removeUnlocked(QString id) {
  const QString file = co_await requirePaths().registry();
  const QString tombstoneFile = tombstonePathOf(file);
  QStringList tombstones = readTombstones(tombstoneFile);
  sortTexts(tombstones);
  if (!tombstones.contains(id)) tombstones.push_back(id);
  co_await writeTombstones(tombstoneFile, tombstones);

  // Held here because a coroutine may not co_await inside a catch handler, and the undo below has
  // to await.
  std::exception_ptr failure;
  try {
    Entries entries = co_await loadUnlocked();
    std::erase_if(entries, [&](const ProjectModel& e) { return e.id() == id; });
    co_await save(file, entries);
    appendAudit(file, "remove", id, entries.size());
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // The entry survived, so its tombstone must not hide it from a later
  // recovery.
  try {
    // Reloaded, since the failure may have come before or after the list was stored. Only an id
    // still listed loses its tombstone here, and an error in this attempt gives way to the first
    // one, which the caller receives.
    const Entries entries = co_await loadUnlocked();
    if (hasId(entries, id)) {
      QStringList restored = readTombstones(tombstoneFile);
      restored.removeOne(id);
      sortTexts(restored);
      co_await writeTombstones(tombstoneFile, restored);
    }
  } catch (...) {
  }
  std::rethrow_exception(failure);
}

}  // namespace zelk
