#include "features/references/data/flushed_hashing_copy.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"

#include <QFile>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zelk {

namespace {

constexpr size_t kBlock = 4 << 20;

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

// Hashes the blocks it is handed, in order, on its own thread.
class BlockHasher {
 public:
  BlockHasher() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free), m_thread([this] { run(); }) {
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
  }
  ~BlockHasher() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }

  // Waits for the block before, so blocks are hashed in order and a buffer
  // handed over earlier is free again once this returns.
  void hash(const char* data, size_t size) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_data == nullptr; });
    m_data = data;
    m_size = size;
    lock.unlock();
    m_changed.notify_all();
  }

  QString finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_data == nullptr; });
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
    digest.truncate(static_cast<int>(length));
    return toHex(digest);
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_stop || m_data != nullptr; });
      if (m_data == nullptr) return;
      const char* data = m_data;
      const size_t size = m_size;
      lock.unlock();
      EVP_DigestUpdate(m_context.get(), data, size);
      lock.lock();
      m_data = nullptr;
      m_changed.notify_all();
    }
  }

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  const char* m_data = nullptr;
  size_t m_size = 0;
  bool m_stop = false;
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

}  // namespace

QString copyFileFlushedHashing(const QString& source, const QString& destination) {
  FileHandle in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail("Cannot open file", source);
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) fail("Cannot read entry", source);
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  FileHandle out(
      ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0666));
  if (out.get() < 0) fail("Cannot create file", destination);

  std::unique_ptr<char[]> blocks[2] = {std::make_unique<char[]>(kBlock), std::make_unique<char[]>(kBlock)};
  QString digest;
  {
    BlockHasher hasher;
    off_t position = 0;
    for (int current = 0;; current ^= 1) {
      char* block = blocks[current].get();
      ssize_t n = 0;
      do {
        n = ::read(in.get(), block, kBlock);
      } while (n < 0 && errno == EINTR);
      if (n < 0) fail("Cannot read file", source);
      if (n == 0) break;
      hasher.hash(block, static_cast<size_t>(n));
      writeAll(out.get(), block, static_cast<size_t>(n), destination);
#ifdef __linux__
      ::sync_file_range(out.get(), position, n, SYNC_FILE_RANGE_WRITE);
#endif
      position += n;
    }
    digest = hasher.finish();
  }
  if (::fsync(out.get()) != 0) fail("Cannot flush file", destination);
  if (out.release() != 0) fail("Cannot close file", destination);
  return digest;
}

}  // namespace zelk
