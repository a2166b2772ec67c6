#pragma once
// `session.lock` in a package root: at most one session, across every
// running instance of the app, has a package open. The file is created
// exclusively and names its owner and the owner's machine; a file left by a
// crashed owner of this machine is moved to
// `recovery/stale-session-<microseconds>/` once the owner is proven gone (or
// its process id proven reused), and so is a file its writer never filled.
// A lock of another machine, and any doubt, keeps the project busy.
#include "core/errors.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProcessProbe;
class TimerSource;

// The project is held by another session, or its lock cannot be proven
// stale.
ZELK_DECLARE_EXCEPTION(ProjectSessionBusyException, StateError)

class ProjectSessionLock {
 public:
  static inline const QString kHeldMessage = QStringLiteral("Project has an active or stale session");
  // A live owner counts as gone only when its process started this much
  // later than the lock was written: its id then belongs to someone else.
  static constexpr std::int64_t kPidReuseMarginMs = 60'000;
  // An empty or unreadable lock file this much older than now was left by a
  // writer that died while filling it.
  static constexpr std::int64_t kUnfilledLockGraceMs = 5'000;
  static constexpr int kMaxRecoveries = 3;

  explicit ProjectSessionLock(ProjectPackage package);
  ProjectSessionLock(ProjectPackage package, const ProcessProbe& probe, const Clock& clock, TimerSource& timers);

  // Creates and fills `session.lock`. Throws ProjectSessionBusyException
  // when it is held, or the file-system error when the package cannot take
  // the file at all (for example a missing package folder).
  QCoro::Task<void> acquire();
  // Deletes `session.lock` if it still carries this lock's session id; a
  // file of another session is left alone. Safe without a prior acquire. A
  // file that cannot be read as a lock is left alone too and reported with
  // a StateError; the lock no longer counts as held, so a second release
  // succeeds.
  QCoro::Task<void> release();

  const std::optional<QString>& ownSessionId() const { return m_ownSessionId; }
  const ProjectPackage& package() const { return m_package; }

 private:
  QCoro::Task<bool> recoverDeadOwnerMarker();
  // Moves the file judged stale into the recovery folder
  // `stale-session-<stamp>` (or the next free stamp), flushed; false when
  // what was there by then is another file, which stays in place. For a
  // worker: the flushes wait on the disk.
  static bool archiveStaleLock(const ProjectPackage& package, std::int64_t stamp, const QByteArray& bytes,
                               dev_t device, ino_t inode);
  QCoro::Task<bool> holderProvesPidReuse(QString openedAt, std::int64_t processId);
  QCoro::Task<void> deleteWithTransientRetry(QString file);

  ProjectPackage m_package;
  const ProcessProbe& m_probe;
  const Clock& m_clock;
  TimerSource& m_timers;
  std::optional<QString> m_ownSessionId;
};

}  // namespace zelk
