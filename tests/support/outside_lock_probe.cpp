#include "support/outside_lock_probe.h"

#include "support/sqlite_shell.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {

namespace {

// In the child only async-signal-safe calls: the parent runs threads.
bool lockedByParent(const QByteArray& path, off_t start, off_t length) {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    int answer = 2;
    if (fd >= 0) {
      struct flock probe {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      probe.l_start = start;
      probe.l_len = length;
      if (::fcntl(fd, F_GETLK, &probe) == 0) answer = probe.l_type != F_UNLCK && probe.l_pid == parent ? 0 : 1;
    }
    ::_exit(answer);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  return WEXITSTATUS(status) == 0;
}

}  // namespace

OutsideView locksSeenFromAnotherProcess(const QString& databasePath) {
  OutsideView view;
  view.fileLocked = lockedByParent(QFile::encodeName(databasePath), 0x40000000, 512);
  view.indexLocked = lockedByParent(QFile::encodeName(databasePath + QStringLiteral("-shm")), 120, 9);
  return view;
}

bool logSurvivesAnOutsideRead(const QString& databasePath) {
  const QString found = sqliteShell(databasePath, QStringLiteral("SELECT count(*) > -1 FROM sqlite_master"));
  return found == QStringLiteral("1\n") && QFileInfo::exists(databasePath + QStringLiteral("-wal")) &&
         QFileInfo::exists(databasePath + QStringLiteral("-shm"));
}

int rowsAKillWouldLeave(const QString& databasePath, const QString& table) {
  QTemporaryDir left;
  const QString file = left.path() + QStringLiteral("/project.db");
  // Copied by another program: a copy in this process would itself drop
  // the locks it is about to look at.
  if (QProcess::execute(QStringLiteral("cp"), {databasePath, file}) != 0) return -1;
  if (QFileInfo::exists(databasePath + QStringLiteral("-wal")) &&
      QProcess::execute(QStringLiteral("cp"), {databasePath + QStringLiteral("-wal"), file + QStringLiteral("-wal")}) !=
          0) {
    return -1;
  }
  return sqliteShell(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).trimmed().toInt();
}

}  // namespace zelk::testing
