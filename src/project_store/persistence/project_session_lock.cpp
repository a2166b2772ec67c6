#include "project_store/persistence/project_session_lock.h"

#include "core/async/delay.h"
#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/process_probe.h"
#include "core/platform/timer_source.h"
#include "core/time/clock.h"
#include "project_store/persistence/disk_flush.h"
#include "project_store/project_package/project_package_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

namespace {

// Creates `path` only if nothing is there and answers its descriptor, for
// fillCreated to write. Nothing else ever writes a lock file, so a lock that
// could not be filled is removed again: an empty `session.lock` would keep
// the project busy for good.
int createExclusive(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot create file"), path);
  return fd;
}

// Writes `data` through the new lock's descriptor, flushed, and closes it.
// For a worker: the flush waits on the disk, which others may keep busy.
void fillCreated(int fd, const QString& path, const QByteArray& data) {
  const QByteArray native = QFile::encodeName(path);
  auto failFilling = [&](const char* operation) {
    const int error = errno;
    ::close(fd);
    ::unlink(native.constData());
    throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
  };
  qsizetype written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failFilling("Cannot write file");
    written += n;
  }
  if (::fsync(fd) != 0) failFilling("Cannot flush file");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(native.constData());
    throw FileSystemException::fromErrno(error, QStringLiteral("Cannot close file"), path);
  }
}

std::optional<Json> jsonObject(const QByteArray& bytes) {
  try {
    Json json = parseJson(bytes);
    if (json.is_object()) return json;
  } catch (const FormatException&) {
  }
  return std::nullopt;
}

// The bytes of a lock file with the identity of the file that held them, so
// that a file replaced in between is told apart even when its bytes are the
// same (an empty file, for example).
struct LockSnapshot {
  QByteArray bytes;
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t modifiedMs = 0;

  bool sameFileAs(const LockSnapshot& other) const {
    return bytes == other.bytes && device == other.device && inode == other.inode;
  }
};

// None when there is no file (any more) or it cannot be read.
std::optional<LockSnapshot> snapshotOf(const QString& file) {
  const QByteArray native = QFile::encodeName(file);
  // A pipe in the lock's place must not hold the opening project: it reads
  // as an empty, damaged lock.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  LockSnapshot snapshot;
  snapshot.device = info.st_dev;
  snapshot.inode = info.st_ino;
  snapshot.modifiedMs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    snapshot.bytes.append(buffer, n);
  }
  ::close(fd);
  return snapshot;
}

QString ownHostName() { return QSysInfo::machineHostName(); }

// A positive whole number that fits a process id; anything else is none.
std::optional<std::int64_t> positiveProcessId(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto id = value.get<std::uint64_t>();
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(id);
  }
  if (value.is_number_integer()) {
    const auto id = value.get<std::int64_t>();
    if (id > 0) return id;
  }
  return std::nullopt;
}

}  // namespace

ProjectSessionLock::ProjectSessionLock(ProjectPackage package)
    : ProjectSessionLock(std::move(package), PlatformProcessProbe::instance(), SystemClock::instance(),
                         TimerSource::system()) {}

ProjectSessionLock::ProjectSessionLock(ProjectPackage package, const ProcessProbe& probe, const Clock& clock,
                                       TimerSource& timers)
    : m_package(std::move(package)), m_probe(probe), m_clock(clock), m_timers(timers) {}

QCoro::Task<void> ProjectSessionLock::acquire() {
  const QString file = m_package.sessionFile();
  int recoveries = 0;
  for (;;) {
    const QString sessionId = uuidV4();
    Json content = Json::object();
    content["sessionId"] = toStd(sessionId);
    content["projectId"] = toStd(m_package.projectId());
    content["processId"] = static_cast<std::int64_t>(QCoreApplication::applicationPid());
    content["hostName"] = toStd(ownHostName());
    content["openedAt"] = toStd(m_clock.nowUtc().toIso8601String());
    content["appVersion"] = toStd(ProjectPackageService::kApplicationVersion);
    int created = -1;
    try {
      created = createExclusive(file);
    } catch (const FileSystemException&) {
      if (!fs::exists(file)) throw;
    }
    if (created >= 0) {
      // Taken here, at the call; filled on a worker right after, as a
      // second opener allows an owner to. A fill that fails removes it.
      auto fill = [created, file, data = QByteArray::fromStdString(toCompactJson(content))] {
        fillCreated(created, file, data);
      };
      co_await async::runOnWorker(std::move(fill));
      m_ownSessionId = sessionId;
      co_return;
    }
    if (recoveries >= kMaxRecoveries) {
      throw ProjectSessionBusyException(
          QStringLiteral("Project session lock stayed contested after %1 recovery attempts").arg(recoveries));
    }
    if (!co_await recoverDeadOwnerMarker()) throw ProjectSessionBusyException(kHeldMessage);
    ++recoveries;
  }
}

QCoro::Task<bool> ProjectSessionLock::recoverDeadOwnerMarker() {
  const QString file = m_package.sessionFile();
  const std::optional<LockSnapshot> judged = snapshotOf(file);
  // Gone since the create failed: the next create decides.
  if (!judged) co_return !fs::exists(file);
  const std::optional<Json> marker = jsonObject(judged->bytes);
  if (!marker) {
    // An owner fills its lock right after creating it. An empty or
    // half-written file only counts as held while that may still be going
    // on; after that its writer died.
    if (m_clock.nowUtc().millisecondsSinceEpoch() - judged->modifiedMs < kUnfilledLockGraceMs) co_return false;
  } else {
    // Process ids say nothing about another machine's processes.
    const auto host = marker->find("hostName");
    if (host != marker->end() &&
        (!host->is_string() ||
         toQString(host->get<std::string>()).compare(ownHostName(), Qt::CaseInsensitive) != 0)) {
      co_return false;
    }
    const auto found = marker->find("processId");
    if (found == marker->end()) co_return false;
    const std::optional<std::int64_t> processId = positiveProcessId(*found);
    if (!processId) co_return false;

    if (co_await m_probe.isAlive(*processId)) {
      const auto openedAt = marker->find("openedAt");
      if (openedAt == marker->end() || !openedAt->is_string()) co_return false;
      if (!co_await holderProvesPidReuse(toQString(openedAt->get<std::string>()), *processId)) co_return false;
    }
  }
  auto archive = [package = m_package, stamp = m_clock.nowUtc().microsecondsSinceEpoch(), judged = *judged] {
    return archiveStaleLock(package, stamp, judged.bytes, judged.device, judged.inode);
  };
  co_return co_await async::runOnWorker(std::move(archive));
}

bool ProjectSessionLock::archiveStaleLock(const ProjectPackage& package, std::int64_t stamp, const QByteArray& bytes,
                                          dev_t device, ino_t inode) {
  const QString file = package.sessionFile();
  fs::createFoldersInside(package.root(), package.recoveryDirectory());
  // A folder of its own, even when another instance archives in the same
  // microsecond.
  QString archive;
  for (;; ++stamp) {
    archive = package.recoveryDirectory() + QStringLiteral("/stale-session-") + QString::number(stamp);
    if (::mkdir(QFile::encodeName(archive).constData(), 0755) == 0) break;
    if (errno != EEXIST) {
      throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot create directory"), archive);
    }
  }
  const QString archived = archive + QStringLiteral("/session.lock");
  // Moving the file is one step, so only one instance takes a given file;
  // what it took is then compared with what it judged stale.
  try {
    fs::renameInside(package.root(), file, archived);
  } catch (const FileSystemException& error) {
    ::rmdir(QFile::encodeName(archive).constData());
    if (error.kind() == FileSystemErrorKind::NotFound) return true;
    throw;
  }
  const std::optional<LockSnapshot> taken = snapshotOf(archived);
  if (taken && taken->sameFileAs(LockSnapshot{bytes, device, inode, 0})) {
    flushFolder(archive);
    flushFolder(package.recoveryDirectory());
    flushFolder(package.root());
    return true;
  }
  // Another instance replaced the stale lock with its own in the meantime.
  // Its lock goes back unless yet another one has been created since, which
  // is never overwritten.
  if (::link(QFile::encodeName(archived).constData(), QFile::encodeName(file).constData()) == 0) {
    ::unlink(QFile::encodeName(archived).constData());
    ::rmdir(QFile::encodeName(archive).constData());
  }
  return false;
}

QCoro::Task<bool> ProjectSessionLock::holderProvesPidReuse(QString openedAt, std::int64_t processId) {
  const std::optional<DateTime> opened = DateTime::tryParse(openedAt);
  if (!opened) co_return false;
  std::optional<std::int64_t> startMs;
  try {
    startMs = co_await m_probe.startTimeMs(processId);
  } catch (...) {
    co_return false;
  }
  if (!startMs) co_return false;
  const std::int64_t openedMs = opened->toUtc().millisecondsSinceEpoch();
  const std::int64_t nowMs = m_clock.nowUtc().millisecondsSinceEpoch();
  // A lock written in the future proves nothing about its owner.
  if (nowMs < openedMs) co_return false;
  co_return openedMs + kPidReuseMarginMs < *startMs;
}

QCoro::Task<void> ProjectSessionLock::release() {
  if (!m_ownSessionId) co_return;
  const QString file = m_package.sessionFile();
  try {
    if (fs::exists(file)) {
      const std::optional<Json> marker = jsonObject(fs::readFile(file));
      if (!marker) {
        // This lock always wrote a whole file, so what is there now is not
        // its own. It holds nothing any more: said once, not on every close.
        m_ownSessionId.reset();
        throw StateError(QStringLiteral("session.lock was replaced by an unreadable file, left in place: ") + file);
      }
      const auto found = marker->find("sessionId");
      const bool ours = found != marker->end() && found->is_string() &&
                        toQString(found->get<std::string>()) == *m_ownSessionId;
      // Another session took the file over; it is theirs to remove.
      if (!ours) co_return;
      co_await deleteWithTransientRetry(file);
    }
  } catch (const FileSystemException& error) {
    if (error.kind() != FileSystemErrorKind::NotFound) throw;
  }
  m_ownSessionId.reset();
}

QCoro::Task<void> ProjectSessionLock::deleteWithTransientRetry(QString file) {
  // Virus scanners and indexers hold a file for a moment after it changed.
  static constexpr std::array<int, 4> kRetryDelaysMs{10, 25, 50, 100};
  for (std::size_t attempt = 0;; ++attempt) {
    try {
      fs::removeFile(file);
      co_return;
    } catch (const FileSystemException& error) {
      if (error.kind() == FileSystemErrorKind::NotFound || !fs::exists(file)) co_return;
      if (attempt >= kRetryDelaysMs.size()) throw;
    }
    co_await async::delay(std::chrono::milliseconds(kRetryDelaysMs[attempt]), m_timers);
  }
}

}  // namespace zelk
