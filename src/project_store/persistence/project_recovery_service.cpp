/*
 * Replaces a small file in steps that keep its previous version as a backup, and puts that backup
 * back when a replacement was cut off. atomicWrite queues on the file's mutex and hands the disk
 * work to a worker. The recovery methods run on the calling thread and take no mutex, so callers
 * have to keep them from overlapping a write to the same file.
 */
#include "project_store/persistence/project_recovery_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "project_store/persistence/disk_flush.h"

#include <QFileInfo>

#include <map>
#include <memory>

namespace zelk {

namespace {

QString rootOr(const QString& root, const QString& file) { return root.isEmpty() ? paths::dirName(file) : root; }

void replaceFileNow(const QString& content, const QString& file, const QString& root) {
  fs::createFoldersInside(root, paths::dirName(file));
  const QString temporary = ProjectRecoveryService::temporaryPathOf(file);
  const QString backup = ProjectRecoveryService::backupPathOf(file);
  fs::writeTemporaryFileInside(root, temporary, content.toUtf8());
  if (fs::exists(file)) {
    // The old backup goes only after the new content has been written to the temporary file.
    // Between the next rename and the last one the old version exists only as the backup, the
    // state recoverIfInterrupted repairs.
    fs::removeFileInside(root, backup);
    fs::renameInside(root, file, backup);
  }
  try {
    fs::renameInside(root, temporary, file);
  } catch (const FileSystemException&) {
    // Put the previous version back so readers do not lose it.
    try {
      if (fs::exists(backup) && !fs::exists(file)) fs::renameInside(root, backup, file);
    } catch (const FileSystemException&) {
    }
    throw;
  }
  flushFolder(paths::dirName(file));
}

// Its flushes run on a worker, so the UI thread never waits for the disk;
// the caller resumes once the file and its folder are flushed.
QCoro::Task<void> replaceFile(QString content, QString file, QString root) {
  auto replace = [content, file, root] { replaceFileNow(content, file, root); };
  co_await async::runOnWorker(std::move(replace));
}

}  // namespace

const ProjectRecoveryService& ProjectRecoveryService::instance() {
  static const ProjectRecoveryService service;
  return service;
}

QString ProjectRecoveryService::lockKey(const QString& file) {
  QString key = paths::normalize(QFileInfo(file).absoluteFilePath());
#ifdef Q_OS_WIN
  key = key.toLower();
#endif
  return key;
}

AsyncMutex& ProjectRecoveryService::writeLockFor(const QString& file) {
  // Process-wide and never shrinking: one entry per state file the app writes.
  static std::map<QString, std::unique_ptr<AsyncMutex>> locks;
  auto& slot = locks[lockKey(file)];
  if (!slot) slot = std::make_unique<AsyncMutex>();
  return *slot;
}

QCoro::Task<void> ProjectRecoveryService::atomicWrite(QString content, QString file, QString root) const {
  root = rootOr(root, file);
  // The lambda owns copies because it may wait its turn after the caller's strings are gone.
  return writeLockFor(file).run([content, file, root] { return replaceFile(content, file, root); });
}

void ProjectRecoveryService::recoverIfInterrupted(const QString& file, const QString& root) const {
  const QString backup = backupPathOf(file);
  // A backup beside an existing file is the normal state after a write, so only a missing file
  // leads to the rename.
  if (fs::exists(file) || !fs::exists(backup)) return;
  fs::renameInside(rootOr(root, file), backup, file);
  flushFolder(paths::dirName(file));
}

bool ProjectRecoveryService::restoreBackup(const QString& file) const {
  const QString backup = backupPathOf(file);
  if (!fs::exists(backup)) return false;
  if (fs::exists(file)) fs::removeFile(file);
  fs::renamePath(backup, file);
  flushFolder(paths::dirName(file));
  return true;
}

void ProjectRecoveryService::setAside(const QString& file) const { fs::setAside(file); }

}  // namespace zelk
