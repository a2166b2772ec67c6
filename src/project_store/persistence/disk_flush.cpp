/*
 * Forces written data to disk by file, folder, tree or whole file system, and raises a refused
 * flush as an exception. The file and folder calls share one open, fsync and close helper, and the
 * tree walk is built on them. EarlyWriteBack runs syncfs on its own thread under Linux until it is
 * destroyed.
 */
#include "project_store/persistence/disk_flush.h"

#include "core/errors.h"
#include "core/platform/file_system.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

namespace {

// Opened without blocking: a pipe in a file's place must not hold the caller.
void flushPath(const QString& path, int flags, const char* operation) {
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QString::fromLatin1(operation), path);
  const int synced = ::fsync(fd);
  // Saved before close(), which may set errno itself.
  const int error = errno;
  ::close(fd);
  if (synced != 0) throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
}

}  // namespace

void flushFile(const QString& file) { flushPath(file, O_RDONLY, "Cannot flush file"); }

void flushFolder(const QString& folder) { flushPath(folder, O_RDONLY | O_DIRECTORY, "Cannot flush directory"); }

void flushTree(const QString& root) {
  struct stat info {};
  // lstat rather than stat, so that a root that is a link is seen as one and skipped below.
  if (::lstat(QFile::encodeName(root).constData(), &info) != 0) {
    if (errno == ENOENT) return;
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read entry"), root);
  }
  if (S_ISREG(info.st_mode)) {
    flushFile(root);
    return;
  }
  if (!S_ISDIR(info.st_mode)) return;
  for (const DirectEntry& entry : listDirectEntries(root)) {
    if (entry.kind == DirectEntry::Kind::folder) flushTree(entry.path);
    if (entry.kind == DirectEntry::Kind::file) flushFile(entry.path);
  }
  // Entries first: the folder's own flush then covers names that point at
  // flushed content.
  flushFolder(root);
}

void flushFileSystemOf(const QString& path) {
#ifdef __linux__
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot flush file system"), path);
  const int synced = ::syncfs(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) throw FileSystemException::fromErrno(error, QStringLiteral("Cannot flush file system"), path);
#else
  flushTree(path);
#endif
}

EarlyWriteBack::EarlyWriteBack(const QString& path) {
#ifdef __linux__
  m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  // No thread is started then, and the destructor finds nothing to join or close.
  if (m_fd < 0) return;
  m_thread = std::thread([this] {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopped) {
      // Unlocked during the sync, which can take long, so that the destructor can set the stop
      // flag meanwhile; its join still waits for the round to end.
      lock.unlock();
      const int synced = ::syncfs(m_fd);
      lock.lock();
      if (synced != 0) return;
      // A pause between rounds, so that an idle disk is not asked again and
      // again for nothing.
      m_stopping.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopped; });
    }
  });
#else
  (void)path;
#endif
}

EarlyWriteBack::~EarlyWriteBack() {
  {
    // Set under the lock, so the thread cannot check the flag, miss the change and then sleep
    // through the notification.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
  }
  m_stopping.notify_all();
  if (m_thread.joinable()) m_thread.join();
  // Closed after the join, as the thread uses the descriptor until it ends.
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace zelk
