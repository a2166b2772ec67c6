#include "database/sql/database_files.h"

#include "core/errors.h"
#include "core/platform/package_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zelk::sql {

namespace {

struct Entry {
  int owners = 0;
  int readers = 0;
  int tools = 0;
  // Every descriptor opened while a connection had the file open, by side
  // file; a file put in place of another under the same name gets one more,
  // and none is closed before the last connection.
  std::map<std::string, std::vector<int>> descriptors;
  int connections() const { return owners + readers + tools; }
};

struct Registry {
  std::mutex mutex;
  std::condition_variable readersEnded;
  std::map<QString, Entry> entries;
};

// Never destroyed: a connection on a thread of its own (a fold under way)
// may still come or go while the process exits.
Registry& registry() {
  static Registry* const shared = new Registry;
  return *shared;
}

int& countOf(Entry& entry, DatabaseFiles::Role role) {
  switch (role) {
    case DatabaseFiles::Role::owner: return entry.owners;
    case DatabaseFiles::Role::reader: return entry.readers;
    case DatabaseFiles::Role::tool: break;
  }
  return entry.tools;
}

// A descriptor of a regular file at `path`, never of a link, a FIFO or a
// device; -1 when there is none.
int openRegular(const QByteArray& path) {
  struct stat named {};
  if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    // Not the database's file (it changed under the name): no lock of
    // SQLite's is on it.
    ::close(fd);
    return -1;
  }
  return fd;
}

// The held descriptor of the file now at `path`; opened and kept when the
// entry has none of it yet. Called with the registry locked.
int heldFor(Entry& entry, const QByteArray& path, const char* suffix) {
  struct stat named {};
  if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
  std::vector<int>& held = entry.descriptors[suffix];
  for (const int fd : held) {
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) return fd;
  }
  const int fd = openRegular(path);
  if (fd >= 0) held.push_back(fd);
  return fd;
}

// Runs `use` on a descriptor of the file or side file: the held one while a
// connection of this process has the file open, else one of its own, closed
// before any connection can open the file. -1 when there is no such file.
template <class Use>
auto withDescriptor(const QString& databasePath, const char* suffix, Use use) {
  const QByteArray path = QFile::encodeName(databasePath + QLatin1String(suffix));
  Registry& all = registry();
  const std::lock_guard<std::mutex> hold(all.mutex);
  const auto found = all.entries.find(DatabaseFiles::keyOf(databasePath));
  if (found != all.entries.end()) return use(heldFor(found->second, path, suffix));
  const int fd = openRegular(path);
  auto result = use(fd);
  if (fd >= 0) ::close(fd);
  return result;
}

}  // namespace

DatabaseFiles::Connection::Connection(const QString& databasePath, Role role)
    : m_key(keyOf(databasePath)), m_role(role) {
  Registry& all = registry();
  const std::lock_guard<std::mutex> hold(all.mutex);
  ++countOf(all.entries[m_key], m_role);
}

DatabaseFiles::Connection::~Connection() {
  Registry& all = registry();
  {
    const std::lock_guard<std::mutex> hold(all.mutex);
    const auto found = all.entries.find(m_key);
    if (found != all.entries.end()) {
      --countOf(found->second, m_role);
      if (found->second.connections() <= 0) {
        // The last connection of this process has closed: no lock of it is
        // left to drop.
        for (const auto& [suffix, held] : found->second.descriptors) {
          for (const int fd : held) ::close(fd);
        }
        all.entries.erase(found);
      }
    }
  }
  if (m_role == Role::reader) all.readersEnded.notify_all();
}

QByteArray DatabaseFiles::readStart(const QString& databasePath, const char* suffix, int bytes) {
  return withDescriptor(databasePath, suffix, [bytes](int fd) {
    if (fd < 0 || bytes <= 0) return QByteArray();
    QByteArray read(bytes, '\0');
    qsizetype got = 0;
    while (got < bytes) {
      const ssize_t step = ::pread(fd, read.data() + got, static_cast<size_t>(bytes - got), got);
      if (step <= 0) break;
      got += step;
    }
    read.truncate(got);
    return read;
  });
}

bool DatabaseFiles::lockedByAnyone(const QString& databasePath, const char* suffix, off_t start, off_t length) {
  return withDescriptor(databasePath, suffix, [start, length](int fd) {
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    probe.l_pid = 0;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  });
}

bool DatabaseFiles::openHere(const QString& databasePath) {
  Registry& all = registry();
  const std::lock_guard<std::mutex> hold(all.mutex);
  return all.entries.count(keyOf(databasePath)) > 0;
}

bool DatabaseFiles::readersHere(const QString& databasePath) {
  Registry& all = registry();
  const std::lock_guard<std::mutex> hold(all.mutex);
  const auto found = all.entries.find(keyOf(databasePath));
  return found != all.entries.end() && found->second.readers > 0;
}

bool DatabaseFiles::waitForNoReaders(const QString& databasePath, int limitMs) {
  const QString key = keyOf(databasePath);
  Registry& all = registry();
  std::unique_lock<std::mutex> hold(all.mutex);
  return all.readersEnded.wait_for(hold, std::chrono::milliseconds(limitMs), [&] {
    const auto found = all.entries.find(key);
    return found == all.entries.end() || found->second.readers == 0;
  });
}

int DatabaseFiles::heldDescriptor(const Connection& connection, const char* suffix) {
  Registry& all = registry();
  const std::lock_guard<std::mutex> hold(all.mutex);
  const auto found = all.entries.find(connection.key());
  if (found == all.entries.end()) return -1;
  return heldFor(found->second, QFile::encodeName(connection.key() + QLatin1String(suffix)), suffix);
}

bool DatabaseFiles::copyOut(const QString& databasePath, const char* suffix, const QString& target) {
  // Counted as a connection while it reads, so that the descriptor it reads
  // through is held, and closed only once no connection of this process has
  // the file open.
  const Connection reading(databasePath, Role::tool);
  const int in = heldDescriptor(reading, suffix);
  if (in < 0) return false;
  const int out = fs::createFileInside(QFileInfo(target).absolutePath(), target, 0600);
  off_t offset = 0;
  QByteArray buffer(1 << 20, '\0');
  for (;;) {
    const ssize_t got = ::pread(in, buffer.data(), static_cast<size_t>(buffer.size()), offset);
    if (got <= 0) break;
    ssize_t written = 0;
    while (written < got) {
      const ssize_t step = ::write(out, buffer.constData() + written, static_cast<size_t>(got - written));
      if (step < 0) {
        const int error = errno;
        ::close(out);
        throw FileSystemException::fromErrno(error, QStringLiteral("Cannot write copy"), target);
      }
      written += step;
    }
    offset += got;
  }
  ::close(out);
  return true;
}

bool DatabaseFiles::isDatabaseOwnFile(const QString& databaseName, const QString& fileName) {
  if (fileName == databaseName) return true;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (fileName == databaseName + QLatin1String(suffix)) return true;
  }
  return false;
}

QString DatabaseFiles::keyOf(const QString& databasePath) {
  const QFileInfo info(databasePath);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  // Not there yet (a connection about to create it): its folder decides.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

}  // namespace zelk::sql
