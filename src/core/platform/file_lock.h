#pragma once
// An exclusive advisory lock on a file, held while the object lives and
// dropped by the system when the process ends, however it ends: others can
// tell that the file's writer is still at work.
#include <QByteArray>
#include <QString>

namespace zelk {

class FileLock {
 public:
  // Creates or truncates `path`, locks it, writes `data` and flushes it.
  // Failures are FileSystemExceptions.
  static FileLock writeSynced(const QString& path, const QByteArray& data);
  // True while another holder, in this process or another, keeps the lock.
  static bool isHeld(const QString& path);

  FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : m_fd(fd) {}

  int m_fd = -1;
};

}  // namespace zelk
