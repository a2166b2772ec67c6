#include "features/project_resilience/application/portable_project_importer.h"

#include "core/archive/portable_archive.h"
#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/expr.h"
#include "database/sql/result_row.h"
#include "features/project_resilience/data/archive_integrity.h"
#include "features/project_resilience/domain/archive_secret_policy.h"
#include "project_store/persistence/disk_flush.h"
#include "project_store/project_package/project_manifest.h"

#include "core/platform/file_lock.h"
#include "project_store/persistence/project_registry_service.h"

#include <QFile>

#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zelk {

namespace {

constexpr std::int64_t kPortableManifestLimit = 4 * 1024 * 1024;

const QString kManifestEntry = QStringLiteral("manifest/project.json");
const QString kDatabaseEntry = QStringLiteral("database/project.db");

// The areas an archive carries; anything else in it (lock files, the
// restore journal, prune markers, trash records) is never written.
bool isPayloadArea(const QString& segment) {
  return segment == QStringLiteral("manifest") || segment == QStringLiteral("database") ||
         segment == QStringLiteral("assets") || segment == QStringLiteral("workspaces");
}

FormatException escapes() { return FormatException(QStringLiteral("Archive path escapes package")); }

// The entry name folded by POSIX rules (backslashes count as separators, as
// Windows tools write them); none when it is absolute or climbs out.
std::optional<QString> normalizedEntryName(const QString& name) {
  const QString slashed = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (slashed.startsWith(QLatin1Char('/'))) return std::nullopt;
  QStringList kept;
  for (const QString& segment : slashed.split(QLatin1Char('/'))) {
    if (segment.isEmpty() || segment == QStringLiteral(".")) continue;
    if (segment == QStringLiteral("..")) {
      if (kept.isEmpty()) return std::nullopt;
      kept.removeLast();
      continue;
    }
    kept << segment;
  }
  return kept.join(QLatin1Char('/'));
}

struct Extraction {
  const PortableArchiveEntry* entry;
  QString relativePath;
};

// Whether the package could name the file by its path: what the system
// cannot open by name, the app's readers, copies and backups cannot reach.
// `root` is the package's resolved path in the file system's encoding,
// resolved once for all entries: `relativePath` is already folded (no `.`,
// `..` or empty segment) and the package is not made yet, so the two joined
// are the path it resolves to.
bool fitsSystemPaths(const QByteArray& root, const QString& relativePath) {
  const QByteArray relative = QFile::encodeName(relativePath);
  if (root.size() + 1 + relative.size() >= PATH_MAX) return false;
  qsizetype start = 0;
  while (start <= relative.size()) {
    qsizetype end = relative.indexOf('/', start);
    if (end < 0) end = relative.size();
    if (end - start > NAME_MAX) return false;
    start = end + 1;
  }
  return true;
}

// Every check that needs no content: caps, links, escaping names and names
// too long to use. Gives the files to extract, in archive order.
std::vector<Extraction> planExtraction(const PortableArchive& archive, const ProjectPackage& target,
                                       const PortableImportLimits& limits) {
  if (archive.entries().size() > static_cast<std::size_t>(limits.maxEntries)) {
    throw FormatException(QStringLiteral("Archive holds too many entries to import"));
  }
  std::vector<Extraction> plan;
  const QByteArray root = QFile::encodeName(target.resolve(QString()));
  std::int64_t total = 0;
  bool tooLong = false;
  for (const PortableArchiveEntry& entry : archive.entries()) {
    if (entry.kind == PortableArchiveEntry::Kind::folder) continue;
    if (entry.name == ArchiveIntegrity::kManifestEntry) continue;
    const std::optional<QString> name = normalizedEntryName(entry.name);
    if (!name || entry.kind == PortableArchiveEntry::Kind::link) throw escapes();
    const qsizetype slash = name->indexOf(QLatin1Char('/'));
    if (slash <= 0 || !isPayloadArea(name->left(slash))) continue;
    total += entry.declaredSize;
    if (total > limits.maxTotalBytes) throw FormatException(QStringLiteral("Archive is too large to import"));
    if (!fitsSystemPaths(root, *name)) tooLong = true;
    plan.push_back({&entry, *name});
  }
  // After the walk: a name that escapes is reported as such wherever it is.
  if (tooLong) throw FormatException(QStringLiteral("Archive path is too long to import"));
  return plan;
}

struct CheckedArchive {
  QString sourceProjectId;
  QByteArray newManifest;
};

void writeEntry(const PortableArchive& archive, const Extraction& item, fs::TreeFiller& filler, std::int64_t& written,
                std::int64_t limit) {
  fs::TreeFiller::File file = filler.create(item.relativePath);
  bool tooLarge = false;
  std::exception_ptr writeFailed;
  const bool read = archive.stream(*item.entry, [&](const char* data, std::int64_t size) {
    written += size;
    if (written > limit) {
      tooLarge = true;
      return false;
    }
    try {
      file.write(data, size);
    } catch (...) {
      writeFailed = std::current_exception();
      return false;
    }
    return true;
  });
  if (tooLarge) throw FormatException(QStringLiteral("Archive is too large to import"));
  if (writeFailed) std::rethrow_exception(writeFailed);
  if (!read) throw FormatException(QStringLiteral("Unreadable archive entry: ") + item.entry->name);
  file.close();
}

QString importMarkerOf(const ProjectPackage& package) {
  return paths::join(package.root(), ProjectRegistryService::kImportMarkerName);
}

// The import markers this process holds, by package root. Taken on the
// unpacking worker, let go on the UI thread.
struct HeldMarkers {
  std::mutex mutex;
  std::map<QString, FileLock> locks;
};

HeldMarkers& heldMarkers() {
  static HeldMarkers held;
  return held;
}

void holdImportMarker(const ProjectPackage& package) {
  FileLock lock = FileLock::writeSynced(importMarkerOf(package), package.projectId().toUtf8());
  HeldMarkers& held = heldMarkers();
  const std::lock_guard guard(held.mutex);
  held.locks.erase(package.root());
  held.locks.emplace(package.root(), std::move(lock));
}

void releaseImportMarker(const ProjectPackage& package) {
  HeldMarkers& held = heldMarkers();
  const std::lock_guard guard(held.mutex);
  held.locks.erase(package.root());
}

// Removes the package by descriptor, at any depth; its import marker goes
// last, so a kill part-way leaves it for the next registry load to finish.
void removeMarkedPackage(const ProjectPackage& package) {
  fs::removeTreeInsideMarkerLast(paths::dirName(package.root()), package.root(),
                                 ProjectRegistryService::kImportMarkerName);
}

// Runs on a worker: checks the archive and unpacks it into the new package.
// Nothing is written before every check passed.
CheckedArchive unpack(const QString& archiveFile, const ProjectPackage& target, const PortableImportLimits& limits) {
  const PortableArchive archive = PortableArchive::open(archiveFile);
  const PortableArchiveEntry* manifestEntry = archive.findFile(kManifestEntry);
  if (manifestEntry == nullptr || archive.findFile(kDatabaseEntry) == nullptr) {
    throw FormatException(QStringLiteral("Invalid zelkproject archive"));
  }
  const std::vector<Extraction> plan = planExtraction(archive, target, limits);
  if (!ArchiveIntegrity::verify(archive)) throw FormatException(QStringLiteral("Archive checksum mismatch"));
  ArchiveSecretPolicy::assertArchiveHasNoSecrets(archive);
  const std::optional<QByteArray> manifestBytes = archive.read(*manifestEntry, kPortableManifestLimit);
  if (!manifestBytes) throw FormatException(QStringLiteral("Unreadable archive entry: ") + kManifestEntry);
  const ProjectManifest source = ProjectManifest::fromJsonText(*manifestBytes);

  ProjectManifest::Fields fields{source.schemaVersion(),
                                 target.projectId(),
                                 source.name() + QStringLiteral(" (Copy)"),
                                 source.description(),
                                 source.createdAt(),
                                 source.updatedAt(),
                                 source.applicationVersion(),
                                 source.databaseFile(),
                                 source.projectVersion(),
                                 source.tags()};
  const QByteArray newManifest = ProjectManifest(std::move(fields)).toJsonText().toUtf8();

  try {
    fs::createDirectories(target.root());
    // First of all: a kill from here on leaves a package the next registry
    // load knows to take away.
    holdImportMarker(target);
    fs::TreeFiller filler(target.root(), target.root());
    std::int64_t written = 0;
    for (const Extraction& item : plan) writeEntry(archive, item, filler, written, limits.maxTotalBytes);
    fs::TreeFiller::File manifest = filler.create(kManifestEntry);
    manifest.write(newManifest.constData(), newManifest.size());
    manifest.close();
    // One flush for every file and folder written, rather than one each.
    flushFileSystemOf(target.root());
  } catch (...) {
    try {
      removeMarkedPackage(target);
    } catch (const std::exception&) {
      // What is left keeps its marker, now free: the next registry load
      // takes it away. The failure that stopped the import is the one to
      // report.
    }
    releaseImportMarker(target);
    throw;
  }
  return {source.projectId(), newManifest};
}

QCoro::Task<void> removePackage(ProjectPackage package) {
  auto work = [package] { removeMarkedPackage(package); };
  co_await async::runOnWorker(std::move(work));
}


}  // namespace

PortableProjectImporter::PortableProjectImporter(PortableImportLimits limits) : m_limits(limits) {}

QCoro::Task<ProjectPackage> PortableProjectImporter::importArchive(QString archiveFile, QString projectsFolder) const {
  const QString newId = uuidV4();
  const ProjectPackage package(newId, paths::join(projectsFolder, newId + ProjectPackage::kSuffix));
  auto work = [archiveFile = std::move(archiveFile), package, limits = m_limits] {
    return unpack(archiveFile, package, limits);
  };
  const CheckedArchive checked = co_await async::runOnWorker(std::move(work));
  std::exception_ptr failure;
  try {
    co_await rewriteDatabaseProjectId(package, checked.sourceProjectId, newId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      co_await removePackage(package);
    } catch (const std::exception&) {
    }
    releaseImportMarker(package);
    std::rethrow_exception(failure);
  }
  co_return package;
}

QCoro::Task<void> PortableProjectImporter::awaitRegistration(ProjectPackage package) {
  auto work = [package] {
    fs::writeFileInside(package.root(), package.creationMarkerFile(), fs::readFile(package.manifestFile()));
    flushFolder(package.root());
    fs::removeFileInside(package.root(), importMarkerOf(package));
    flushFolder(package.root());
    releaseImportMarker(package);
  };
  co_await async::runOnWorker(std::move(work));
}

QCoro::Task<void> PortableProjectImporter::discard(ProjectPackage package) {
  auto work = [package] {
    if (!fs::isDirectory(package.root())) return;
    holdImportMarker(package);
    try {
      fs::removeFileInside(package.root(), package.creationMarkerFile());
      removeMarkedPackage(package);
    } catch (...) {
      releaseImportMarker(package);
      throw;
    }
    releaseImportMarker(package);
  };
  co_await async::runOnWorker(std::move(work));
}

void PortableProjectImporter::finishImport(const ProjectPackage& package) {
  std::exception_ptr failure;
  try {
    fs::removeFileInside(package.root(), importMarkerOf(package));
    fs::removeFileInside(package.root(), package.creationMarkerFile());
  } catch (const FileSystemException&) {
    // A registered package must not keep a marker: one left free would read
    // as a killed import once the project leaves the list.
    failure = std::current_exception();
  }
  releaseImportMarker(package);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> PortableProjectImporter::rewriteDatabaseProjectId(ProjectPackage package, QString oldId,
                                                                    QString newId) {
  // The copy's own connection, opened, migrated, committed and closed on
  // the worker: each step waits on the disk, and nothing else knows the
  // package yet.
  auto work = [package, oldId, newId] { rewriteProjectIdOnWorker(package, oldId, newId); };
  co_await async::runOnWorker(std::move(work));
}

void PortableProjectImporter::rewriteProjectIdOnWorker(const ProjectPackage& package, const QString& oldId,
                                                       const QString& newId) {
  std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  std::exception_ptr failure;
  try {
    database->transaction([&] {
      // The schema declares no trigger and no view; an archive's own could
      // undo the rewrite (a trigger putting the old id back) or run
      // anything on the way.
      for (const sql::ResultRow& row : database->query(QStringLiteral(
               "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY type = 'view'"))) {
        const QString kind = row.at(0).text() == QStringLiteral("view") ? QStringLiteral("VIEW")
                                                                         : QStringLiteral("TRIGGER");
        database->execute(QStringLiteral("DROP ") + kind + QStringLiteral(" IF EXISTS ") +
                          sql::quoteIdentifier(row.at(1).text()));
      }
      // Every table with a `project_id`, declared here or not: a copy must
      // not keep the source's id anywhere. The underscore is escaped, as a
      // LIKE pattern would take it for any character.
      const std::vector<sql::ResultRow> tables = database->query(
          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE "
                         "'\\'"));
      for (const sql::ResultRow& row : tables) {
        const QString table = row.at(0).text();
        bool hasColumn = false;
        for (const sql::ResultRow& column :
             database->query(QStringLiteral("PRAGMA table_info(") + sql::quoteIdentifier(table) + QLatin1Char(')'))) {
          if (column[std::string_view("name")].text() == QStringLiteral("project_id")) hasColumn = true;
        }
        if (!hasColumn) continue;
        database->execute(QStringLiteral("UPDATE ") + sql::quoteIdentifier(table) +
                              QStringLiteral(" SET \"project_id\" = ? WHERE \"project_id\" = ?"),
                          {newId, oldId});
      }
    });
  } catch (...) {
    failure = std::current_exception();
  }
  database->close();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zelk
