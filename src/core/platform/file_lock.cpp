/*
 * Ties an flock to an open descriptor: writeSynced returns an object whose descriptor carries the
 * lock, and isHeld probes through a descriptor of its own.
 */
#include "core/platform/file_lock.h"

#include "core/errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelk {

FileLock FileLock::writeSynced(const QString& path, const QByteArray& data) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot open file"), path);
  // Owns the descriptor from here on, so the throws below close it and drop the lock.
  FileLock lock(fd);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot lock file"), path);
  }
  qsizetype written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot write file"), path);
    written += n;
  }
  if (::fsync(fd) != 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot flush file"), path);
  return lock;
}

bool FileLock::isHeld(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Each open has its own flock, so a holder in this process conflicts too. Failures other than
  // EWOULDBLOCK count as not held.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // closing drops a lock taken here
  return held;
}

FileLock::~FileLock() {
  // A moved-from lock holds -1 and closes nothing.
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace zelk
