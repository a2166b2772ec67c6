#pragma once
// Keeps the project store's small state files whole across crashes and
// concurrent writers: a file is replaced through `<file>.tmp` with the
// previous version kept as `<file>.bak`, and readers fall back to that copy.
// Stateless; one constant instance is shared by every caller.
#include "core/async/async_mutex.h"
#include "core/platform/file_system.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelk {

template <typename T>
struct BackupFallbackRead {
  T value;
  // True when the file could not be read and its backup was used instead.
  bool fromBackup = false;
};

class ProjectRecoveryService {
 public:
  static const ProjectRecoveryService& instance();

  // Replaces `file` with `content` (UTF-8). Writes to one file, whoever
  // calls, happen one after another in the order called. A file inside a
  // project package names the package as `root`: then no link on the way
  // from it is followed (see package_files); otherwise only the file's own
  // folder is taken as it is. The write and its flushes run on a worker;
  // the task ends once they are done.
  QCoro::Task<void> atomicWrite(QString content, QString file, QString root = {}) const;

  // Puts `<file>.bak` back in place when `file` is missing: a write that was
  // cut off between moving the old file away and renaming the new one.
  void recoverIfInterrupted(const QString& file, const QString& root = {}) const;

  // Replaces `file` with `<file>.bak`; false when there is no backup.
  bool restoreBackup(const QString& file) const;

  // Reads `file` through `decode(file)`. When decoding fails with
  // `Unreadable` and a backup exists, the unreadable file is set aside as
  // `<file>.unreadable-<microseconds>` (never deleted), the backup takes its
  // place and is decoded; a second failure is raised. Without a backup the
  // error is raised and nothing changes. Other errors pass through.
  template <typename Unreadable, typename Decode>
  auto readWithFallback(const QString& file, Decode decode) const
      -> BackupFallbackRead<std::invoke_result_t<Decode&, const QString&>> {
    recoverIfInterrupted(file);
    try {
      return {decode(file), false};
    } catch (const Unreadable&) {
      if (!fs::exists(backupPathOf(file))) throw;
    }
    setAside(file);
    restoreBackup(file);
    return {decode(file), true};
  }

  // The write mutex of a file. The key is the absolute, normalised path
  // (lower-cased on Windows), so two spellings of one file share a mutex.
  static AsyncMutex& writeLockFor(const QString& file);
  static QString lockKey(const QString& file);

  static QString backupPathOf(const QString& file) { return file + QStringLiteral(".bak"); }
  static QString temporaryPathOf(const QString& file) { return file + QStringLiteral(".tmp"); }

 private:
  ProjectRecoveryService() = default;
  void setAside(const QString& file) const;
};

}  // namespace zelk
