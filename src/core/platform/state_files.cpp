/*
 * Reads and replaces whole files through raw descriptors. Both entry points share one opening
 * helper, which checks the type on the open descriptor rather than the path, so the file checked
 * is the file used. The caller then owns the descriptor and closes it on error paths too.
 */
#include "core/platform/state_files.h"

#include "core/errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::state_files {

namespace {

// The default argument reads errno at the call, so a caller that closes the descriptor first must
// save errno and pass it, as close() may change it.
[[noreturn]] void fail(const char* operation, const QString& path, int error = errno) {
  throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
}

// Non-blocking, so that opening a FIFO returns at once and can be refused.
int openRegular(const QString& path, int flags) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) fail("Cannot open file", path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail("Cannot read file status", path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Not a regular file"), path, QString());
  }
  return fd;
}

}  // namespace

QByteArray readRegular(const QString& path) {
  const int fd = openRegular(path, O_RDONLY);
  QByteArray data;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      fail("Cannot read file", path, error);
    }
    if (n == 0) break;
    data.append(buffer, n);
  }
  ::close(fd);
  return data;
}

void overwriteRegular(const QString& path, const QByteArray& data) {
  const int fd = openRegular(path, O_WRONLY | O_CREAT);
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    fail("Cannot truncate file", path, error);
  }
  qsizetype written = 0;
  while (written < data.size()) {
    // A write may be short: if 4096 of 10000 bytes go out, the next round starts at offset 4096
    // with 5904 left.
    const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      fail("Cannot write file", path, error);
    }
    written += n;
  }
  // Some file systems report a failed write only here.
  if (::close(fd) != 0) fail("Cannot close file", path);
}

}  // namespace zelk::state_files
