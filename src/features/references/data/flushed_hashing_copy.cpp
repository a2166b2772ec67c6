#include "features/references/data/flushed_hashing_copy.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"

#include <QFile>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace zelk {

namespace {

constexpr size_t kCopyBlock = 4 << 20;

class FileHandle {
 public:
  explicit FileHandle(int fd) : m_fd(fd) {}
  ~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return m_fd; }
  // Closes now, so that a failed close is reported.
  int release() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }

 private:
  int m_fd;
};

// Hashes the copy on its own thread, block by block as the copy grows,
// reading it back through its own handle.
class CopyHasher {
 public:
  explicit CopyHasher(int copy)
      : m_copy(copy), m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free), m_buffer(std::make_unique<char[]>(kCopyBlock)) {
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
    m_thread = std::thread([this] { run(); });
  }
  // A copy that failed is not hashed further.
  ~CopyHasher() {
    m_abandoned = true;
    finish(0);
    if (m_thread.joinable()) m_thread.join();
  }
  CopyHasher(const CopyHasher&) = delete;
  CopyHasher& operator=(const CopyHasher&) = delete;

  // The copy now holds its first `bytes` bytes.
  void grown(off_t bytes) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_copied = bytes;
    }
    m_changed.notify_all();
  }

  // Waits until the first `bytes` bytes are hashed. The digest, or the errno
  // of a failed read (0 with an empty digest when the copy ended short).
  std::pair<QString, int> digest(off_t bytes) {
    finish(bytes);
    m_thread.join();
    if (m_error != 0 || m_hashed != bytes) return {QString(), m_error};
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
    digest.truncate(static_cast<int>(length));
    return {toHex(digest), 0};
  }

 private:
  void finish(off_t bytes) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      if (m_done) return;
      m_copied = bytes;
      m_done = true;
    }
    m_changed.notify_all();
  }

  void run() {
    for (;;) {
      off_t copied = 0;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done || m_copied > m_hashed; });
        copied = m_copied;
        if (copied <= m_hashed) return;
      }
      while (m_hashed < copied && !m_abandoned) {
        const size_t want = static_cast<size_t>(std::min<off_t>(copied - m_hashed, static_cast<off_t>(kCopyBlock)));
        const ssize_t n = ::pread(m_copy, m_buffer.get(), want, m_hashed);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          m_error = n < 0 ? errno : 0;
          return;
        }
        EVP_DigestUpdate(m_context.get(), m_buffer.get(), static_cast<size_t>(n));
        m_hashed += n;
      }
    }
  }

  const int m_copy;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
  std::unique_ptr<char[]> m_buffer;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  off_t m_copied = 0;
  bool m_done = false;
  std::atomic<bool> m_abandoned{false};
  // Written by the hashing thread only, read after it has ended.
  off_t m_hashed = 0;
  int m_error = 0;
  std::thread m_thread;
};

[[noreturn]] void fail(const char* operation, const QString& path, int error = errno) {
  throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
}

void writeAll(int fd, const char* data, size_t size, const QString& path) {
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("Cannot write file", path);
    written += static_cast<size_t>(n);
  }
}

// Copies the next block in the kernel; 0 at the end, -1 with errno when the
// kernel cannot copy between these two files.
ssize_t copyBlockInKernel(int in, int out) {
#ifdef __linux__
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kCopyBlock, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

QString copyFileFlushedHashing(const QString& source, const QString& root, const QString& destination) {
  FileHandle in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail("Cannot open file", source);
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) fail("Cannot read entry", source);
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  FileHandle out(fs::createFileInside(root, destination, static_cast<int>(info.st_mode & 0666)));
  // The hash reads the copy back by offset, so a second handle on the same
  // open file serves it.
  FileHandle readBack(::dup(out.get()));
  if (readBack.get() < 0) fail("Cannot open file", destination);

  QString digest;
  {
    CopyHasher hasher(readBack.get());
    // The kernel copies regular files only, and some file systems report an
    // early end to it: its end is confirmed by a read.
    bool inKernel = S_ISREG(info.st_mode);
    std::unique_ptr<char[]> block;
    off_t position = 0;
    for (;;) {
      ssize_t n = -1;
      if (inKernel) {
        n = copyBlockInKernel(in.get(), out.get());
        if (n < 0 && !fs::kernelCannotCopy(errno)) fail("Cannot copy file", destination);
        // Another file system, or a kind of file the kernel does not copy:
        // the rest goes through a buffer.
        inKernel = n > 0;
      }
      if (!inKernel) {
        if (!block) block = std::make_unique<char[]>(kCopyBlock);
        do {
          n = ::read(in.get(), block.get(), kCopyBlock);
        } while (n < 0 && errno == EINTR);
        if (n < 0) fail("Cannot read file", source);
        writeAll(out.get(), block.get(), static_cast<size_t>(n), destination);
      }
      if (n == 0) break;
      // No write-back is started block by block: on a busy disk starting it
      // waits, and the copy with it. The one flush at the end writes the
      // whole copy, as a copy followed by a sync does.
      position += n;
      hasher.grown(position);
    }
    // The flush runs while the hash catches up: the one waits on the disk,
    // the other reads the copy from memory.
    const int flushed = ::fsync(out.get());
    const int flushError = errno;
    const auto [hex, error] = hasher.digest(position);
    if (flushed != 0) fail("Cannot flush file", destination, flushError);
    if (hex.isEmpty()) fail("Cannot read file", destination, error != 0 ? error : EIO);
    digest = hex;
  }
  if (out.release() != 0) fail("Cannot close file", destination);
  return digest;
}

}  // namespace zelk
