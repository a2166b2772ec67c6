#include "project_store/persistence/project_trash_service.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelk {

namespace {

// `trash` and `trash/files` are taken only as plain folders: through a link
// the trashed file and its record would land elsewhere, out of the package
// or in another of its folders.
void createPlainTrashFolder(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
    throw PathEscapeException(QStringLiteral("Trash folder is a link: ") + path);
  }
  fs::createDirectories(path);
}

}  // namespace

TrashSourceOutsideProjectError::TrashSourceOutsideProjectError(QString path)
    : ArgumentError(QStringLiteral("must be inside project")),
      m_name(QStringLiteral("source")),
      m_invalidValue(std::move(path)) {}

ProjectTrashService::ProjectTrashService(ProjectPackage package)
    : ProjectTrashService(std::move(package), SystemClock::instance()) {}

ProjectTrashService::ProjectTrashService(ProjectPackage package, const Clock& clock)
    : m_package(std::move(package)), m_clock(&clock) {}

QCoro::Task<QString> ProjectTrashService::moveToTrash(QString file) {
  const QString root = paths::canonicalize(m_package.root());
  // The entry itself is what moves, so only its folder is resolved: a link
  // inside the package is trashed as a link, wherever it points.
  const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(file));
  const QString source = paths::join(paths::canonicalize(paths::dirName(absolute)), paths::baseName(absolute));
  if (!source.startsWith(root + QLatin1Char('/'))) throw TrashSourceOutsideProjectError(file);

  const QString id = uuidV4();
  const QString trashPath = QStringLiteral("trash/files/") + id + paths::extension(source);
  const QString destination = paths::join(m_package.root(), trashPath);

  Json record = Json::object();
  record["id"] = toStd(id);
  record["originalPath"] = toStd(source.mid(root.size() + 1));
  record["trashPath"] = toStd(trashPath);
  record["entityId"] = nullptr;
  record["deletedAt"] = toStd(m_clock->nowUtc().toIso8601String());
  // The folders' and the record's flushes wait for the disk: on a worker,
  // in the same order.
  auto move = [trash = m_package.trashDirectory(), source, destination, id,
               text = QByteArray::fromStdString(toCompactJson(record))] {
    // The outer folder first, so that the inner one is made in a plain folder.
    createPlainTrashFolder(trash);
    createPlainTrashFolder(paths::dirName(destination));
    // Both folders flushed, the trash first: a power cut between them
    // leaves the file in both places, never in neither.
    fs::renameDurably(source, destination);
    fs::writeFileSynced(paths::join(trash, id + QStringLiteral(".json")), text);
  };
  co_await async::runOnWorker(std::move(move));
  co_return destination;
}

QCoro::Task<void> ProjectTrashService::restore(QString trashedFile, QString originalPath) {
  // A folder made on the way flushes its name: on a worker.
  auto restore = [trashedFile, originalPath] {
    fs::createDirectories(paths::dirName(originalPath));
    // A rename would silently replace a file made there since the trashing.
    if (fs::exists(originalPath)) {
      throw FileSystemException(FileSystemErrorKind::AlreadyExists,
                                QStringLiteral("Cannot restore over an existing file"), originalPath, QString());
    }
    fs::renameDurably(trashedFile, originalPath);
  };
  co_await async::runOnWorker(std::move(restore));
}

}  // namespace zelk
