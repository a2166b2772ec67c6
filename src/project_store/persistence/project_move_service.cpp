#include "project_store/persistence/project_move_service.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/drive_space_reader.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "project_store/persistence/move_file_operations.h"
#include "project_store/persistence/project_move_recovery.h"
#include "project_store/project_package/project_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <exception>
#include <map>
#include <vector>

namespace zelk {

namespace {

struct TreeEntry {
  enum class Kind { folder, file, link };
  QString relative;
  Kind kind;
  qint64 size = 0;
};

// The tree below `root`, depth first in name order. A link is followed when
// it leads to a file or folder inside the tree that is not one of its own
// ancestors; any other link (broken, leading out, or looping) is reported as
// a link, which a cross-volume move refuses.
void walk(const QString& treeRoot, const QString& folder, const QString& prefix, QStringList& ancestors,
          std::vector<TreeEntry>& out) {
  QDir dir(folder);
  const QFileInfoList items =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  if (!dir.exists()) {
    throw FileSystemException(FileSystemErrorKind::NotFound, QStringLiteral("Cannot list directory"), folder,
                              QString());
  }
  for (const QFileInfo& item : items) {
    const QString relative = prefix.isEmpty() ? item.fileName() : prefix + QLatin1Char('/') + item.fileName();
    if (item.isSymLink()) {
      const QString target = item.canonicalFilePath();
      const bool inside = !target.isEmpty() && (target == treeRoot || paths::isWithin(treeRoot, target));
      const bool loops = ancestors.contains(target);
      if (!inside || loops || (!item.isFile() && !item.isDir())) {
        out.push_back({relative, TreeEntry::Kind::link});
        continue;
      }
    }
    if (item.isDir()) {
      out.push_back({relative, TreeEntry::Kind::folder});
      const QString canonical = item.canonicalFilePath();
      ancestors.push_back(canonical);
      walk(treeRoot, item.filePath(), relative, ancestors, out);
      ancestors.removeLast();
    } else if (item.isFile()) {
      out.push_back({relative, TreeEntry::Kind::file, item.size()});
    }
    // Sockets, pipes and devices are not project content.
  }
}

std::vector<TreeEntry> listTree(const QString& root) {
  std::vector<TreeEntry> entries;
  const QString canonical = paths::canonicalize(root);
  QStringList ancestors{canonical};
  walk(canonical, root, QString(), ancestors, entries);
  return entries;
}

qint64 treeBytes(const QString& root) {
  qint64 total = 0;
  for (const TreeEntry& entry : listTree(root)) total += entry.size;
  return total;
}

// Copies the tree and flushes it, files and folders, so that the rename that
// publishes it and the deletion of the source come after the copy is on the
// disk.
void copyTree(const MoveFileOperations& operations, const QString& source, const QString& copy) {
  fs::createDirectories(copy);
  QStringList folders;
  for (const TreeEntry& entry : listTree(source)) {
    const QString to = copy + QLatin1Char('/') + entry.relative;
    switch (entry.kind) {
      case TreeEntry::Kind::folder:
        fs::createDirectories(to);
        folders.push_back(to);
        break;
      case TreeEntry::Kind::file:
        fs::createDirectories(paths::dirName(to));
        operations.copyFile(source + QLatin1Char('/') + entry.relative, to);
        break;
      case TreeEntry::Kind::link:
        throw FileSystemException(FileSystemErrorKind::Other,
                                  QStringLiteral("Cross-volume move does not support symlinks"),
                                  source + QLatin1Char('/') + entry.relative, QString());
    }
  }
  for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) operations.syncFolder(*folder);
  operations.syncFolder(copy);
  operations.syncFolder(paths::dirName(copy));
}

// Names and sizes first, then the content of every file that passed them.
void verifyTree(const QString& source, const QString& copy) {
  const std::vector<TreeEntry> sourceEntries = listTree(source);
  const std::vector<TreeEntry> copyEntries = listTree(copy);
  std::map<QString, qint64> sourceSizes;
  std::map<QString, qint64> copySizes;
  for (const TreeEntry& e : sourceEntries) {
    if (e.kind == TreeEntry::Kind::file) sourceSizes[e.relative] = e.size;
  }
  for (const TreeEntry& e : copyEntries) {
    if (e.kind == TreeEntry::Kind::file) copySizes[e.relative] = e.size;
  }
  QStringList problems;
  QStringList sameSize;
  for (const TreeEntry& e : sourceEntries) {
    if (e.kind != TreeEntry::Kind::file) continue;
    const auto found = copySizes.find(e.relative);
    if (found == copySizes.end()) {
      problems.push_back(QStringLiteral("missing ") + e.relative);
    } else if (found->second != e.size) {
      problems.push_back(QStringLiteral("size ") + e.relative + QLatin1Char(' ') + QString::number(found->second) +
                         QStringLiteral(" != ") + QString::number(e.size));
    } else {
      sameSize.push_back(e.relative);
    }
  }
  for (const TreeEntry& e : copyEntries) {
    if (e.kind == TreeEntry::Kind::file && !sourceSizes.contains(e.relative)) {
      problems.push_back(QStringLiteral("extra ") + e.relative);
    }
  }
  for (const QString& relative : sameSize) {
    const QString original = source + QLatin1Char('/') + relative;
    const QString copied = copy + QLatin1Char('/') + relative;
    if (sha256FileHex(original) != sha256FileHex(copied)) problems.push_back(QStringLiteral("content ") + relative);
  }
  if (!problems.isEmpty()) {
    throw FileSystemException(FileSystemErrorKind::Other,
                              QStringLiteral("Cross-volume copy verification failed: ") +
                                  problems.join(QStringLiteral("; ")),
                              copy, QString());
  }
}

void removeQuietly(const MoveFileOperations& operations, const QString& path) {
  try {
    operations.removeTree(path);
  } catch (const FileSystemException&) {
  }
}

QString projectIdOf(const QString& package) {
  const QString name = paths::baseName(package);
  return name.endsWith(ProjectPackage::kSuffix) ? name.chopped(ProjectPackage::kSuffix.size()) : name;
}

QString markerText(const QString& source, const QString& target, const Clock& clock) {
  Json json = Json::object();
  json["projectId"] = toStd(projectIdOf(source));
  json["source"] = toStd(source);
  json["destination"] = toStd(target);
  json["writtenAt"] = toStd(clock.nowUtc().toIso8601String());
  return toQString(toPrettyJson(json, false));
}

}  // namespace

ProjectMoveService::ProjectMoveService(const DriveSpaceReader& spaceReader, const Clock& clock,
                                       const MoveFileOperations& operations)
    : m_spaceReader(&spaceReader), m_clock(&clock), m_operations(&operations) {}

const ProjectMoveService& ProjectMoveService::standard() {
  static const ProjectMoveService service(PlatformDriveSpaceReader::instance(), SystemClock::instance(),
                                          MoveFileOperations::platform());
  return service;
}

void ProjectMoveService::discard(const QString& file) const {
  if (!file.isEmpty()) ProjectMoveRecovery::consumeMoveMarkerQuietly(file, *m_operations);
}

QCoro::Task<QString> ProjectMoveService::movePackage(QString destination, QString source, QString recordFile) const {
  source = paths::absolute(source);
  const QString target = paths::join(paths::absolute(destination), paths::baseName(source));
  // Already there, for instance a move run again after the next load
  // finished it.
  if (paths::canonicalize(target) == paths::canonicalize(source)) co_return source;
  const ProjectMoveRecovery::ActiveMove active(projectIdOf(source));
  const QByteArray text = markerText(source, target, *m_clock).toUtf8();
  const QString marker = source + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName;
  const MoveFileOperations* operations = m_operations;
  // The flushes wait on the disk, so the steps run on workers, each after
  // the one before it: the record, the marker, the rename, then the folder
  // reached and the folder left. Recovery reads what a crash left in that
  // order.
  auto prepare = [operations, destination, recordFile, marker, source, text] {
    fs::createDirectories(destination);
    if (!recordFile.isEmpty()) {
      // Whole or absent: a record cut short is known by its name.
      const QString temporary = recordFile + QStringLiteral(".tmp");
      operations->writeFile(temporary, text);
      operations->rename(temporary, recordFile);
      operations->syncFolder(paths::dirName(recordFile));
    }
    operations->writeFile(marker, text);
    operations->syncFolder(source);
  };
  co_await async::runOnWorker(std::move(prepare));

  // False when the rename would cross a volume.
  auto rename = [operations, source, target] {
    try {
      operations->rename(source, target);
    } catch (const FileSystemException& error) {
      if (error.kind() == FileSystemErrorKind::CrossDevice) return false;
      throw;
    }
    return true;
  };
  bool renamed = false;
  try {
    renamed = co_await async::runOnWorker(std::move(rename));
  } catch (const FileSystemException&) {
    discard(marker);
    discard(recordFile);
    throw;
  }
  if (!renamed) co_return co_await copyMove(target, marker, source, recordFile);
  auto flush = [operations, source, target] { operations->syncRenamed(source, target); };
  co_await async::runOnWorker(std::move(flush));
  co_return target;
}

QCoro::Task<QString> ProjectMoveService::copyMove(QString target, QString marker, QString source,
                                                  QString recordFile) const {
  const QString staging = target + kStagingSuffix;
  const MoveFileOperations* operations = m_operations;

  if (fs::exists(target)) {
    // A copy published earlier with its staging folder still beside it:
    // the staging folder is a leftover once it matches.
    if (fs::exists(staging)) {
      auto tidy = [operations, target, staging] {
        verifyTree(target, staging);
        operations->removeTree(staging);
      };
      try {
        co_await async::runOnWorker(tidy);
      } catch (const FileSystemException&) {
      }
    }
    discard(marker);
    discard(recordFile);
    throw FileSystemException(FileSystemErrorKind::AlreadyExists, QStringLiteral("Move destination already exists"),
                              target, QStringLiteral("Cannot create a file when that file already exists"));
  }

  std::exception_ptr failure;
  try {
    co_await preflight(target, source);
    auto stage = [operations, source, staging, target] {
      operations->removeTree(staging);
      copyTree(*operations, source, staging);
      verifyTree(source, staging);
      operations->rename(staging, target);
    };
    co_await async::runOnWorker(stage);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto cleanUp = [operations, staging] { removeQuietly(*operations, staging); };
    co_await async::runOnWorker(cleanUp);
    discard(marker);
    discard(recordFile);
    std::rethrow_exception(failure);
  }

  // The new name reaches the disk before the source goes. When it cannot be
  // flushed, the copy is withdrawn under its staging name, which proves
  // nothing, and the project stays where it was.
  struct Published {
    std::exception_ptr failure;
    bool withdrawn = false;
  };
  auto publish = [operations, target, staging] {
    Published published;
    try {
      operations->syncFolder(paths::dirName(target));
      return published;
    } catch (const FileSystemException&) {
      published.failure = std::current_exception();
    }
    try {
      operations->rename(target, staging);
      published.withdrawn = true;
    } catch (const FileSystemException&) {
    }
    return published;
  };
  const Published published = co_await async::runOnWorker(std::move(publish));
  failure = published.failure;
  if (failure) {
    if (published.withdrawn) {
      auto cleanUp = [operations, staging] { removeQuietly(*operations, staging); };
      co_await async::runOnWorker(cleanUp);
      discard(marker);
      discard(recordFile);
    }
    std::rethrow_exception(failure);
  }

  // From here the verified copy is the project. A deletion cut short keeps
  // the source's marker (it goes last), and the next registry load finishes
  // the move from it instead of leaving the registry on a half-deleted
  // source.
  auto removeSource = [operations, source] { removePackageMarkerLast(*operations, source); };
  co_await async::runOnWorker(removeSource);
  co_return target;
}

QCoro::Task<void> ProjectMoveService::preflight(QString target, QString source) const {
  const QString folder = paths::dirName(target);
  const QString probe = folder + QLatin1Char('/') + kProbeFileName;
  const MoveFileOperations* operations = m_operations;
  auto write = [operations, probe] { operations->writeFile(probe, QByteArrayLiteral("ok")); };
  try {
    co_await async::runOnWorker(std::move(write));
  } catch (const FileSystemException&) {
    throw FileSystemException(FileSystemErrorKind::AccessDenied,
                              QStringLiteral("Destination volume does not accept writes (permission denied)"),
                              folder, QString());
  }
  std::exception_ptr failure;
  try {
    auto count = [source] { return treeBytes(source); };
    const qint64 needed = co_await async::runOnWorker(count);
    const std::int64_t free = m_spaceReader->freeBytes(folder);
    if (free >= 0 && free < needed) {
      throw FileSystemException(FileSystemErrorKind::NoSpace,
                                QStringLiteral("Destination volume has not enough space for the project (") +
                                    QString::number(free) + QStringLiteral(" bytes free, ") +
                                    QString::number(needed) + QStringLiteral(" bytes needed)"),
                                folder, QString());
    }
  } catch (...) {
    failure = std::current_exception();
  }
  discard(probe);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zelk
