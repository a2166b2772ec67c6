/*
 * Guards a project with a lock file that names the session and process holding it. Acquiring
 * creates the file exclusively; if one is already there, its owner is probed, and a lock whose
 * owner is gone is archived and removed before another try. Release deletes the file only while it
 * still carries this object's session id, which acquire stores after a successful create. Doubtful
 * evidence about the owner counts as held, so a live session is not pushed out.
 */
#include "core/persistence/project_session_lock.h"

#include "core/async/delay.h"
#include "core/crypto/crypto.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/process_probe.h"
#include "core/platform/timer_source.h"
#include "core/project_package/project_package_service.h"
#include "core/time/clock.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace zelk {

namespace {

// Creates `path` only if nothing is there and writes `data` through the same
// descriptor, flushed. Nothing else ever writes a lock file, so a lock that
// could not be filled is removed again: an empty `session.lock` would keep
// the project busy for good.
void createExclusive(const QString& path, const QByteArray& data) {
  const QByteArray native = QFile::encodeName(path);
  // O_EXCL makes the existence check and the creation one step, so of two processes racing for the
  // lock just one gets a descriptor.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot create file"), path);
  auto failFilling = [&](const char* operation) {
    // Saved first because close and unlink may overwrite errno, and the exception must report the
    // original failure.
    const int error = errno;
    ::close(fd);
    ::unlink(native.constData());
    throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
  };
  qsizetype written = 0;
  // A write may take fewer bytes than offered: with 200 bytes and a first write of 120, the next
  // pass offers the 80 from offset 120. A signal before any byte is written just repeats the pass.
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failFilling("Cannot write file");
    written += n;
  }
  if (::fsync(fd) != 0) failFilling("Cannot flush file");
  // The descriptor is not closed a second time after a failure, since its number may already
  // belong to another file; only the path is removed.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(native.constData());
    throw FileSystemException::fromErrno(error, QStringLiteral("Cannot close file"), path);
  }
}

// Missing, unreadable, malformed and non-object files all give none, so the caller cannot tell
// them apart.
std::optional<Json> readJsonObject(const QString& file) {
  try {
    Json json = parseJson(fs::readFile(file));
    if (json.is_object()) return json;
  } catch (const FormatException&) {
  } catch (const FileSystemException&) {
  }
  return std::nullopt;
}

// A positive whole number that fits a process id; anything else is none.
std::optional<std::int64_t> positiveProcessId(const Json& value) {
  // The JSON library stores a parsed 4711 as unsigned and -5 as signed, so both kinds are
  // examined. The upper bound keeps the cast from turning a huge value negative; 12.0 is a
  // floating-point number and gives none.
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

// Each pass writes a fresh session id and time. Removing a dead owner's file does not grant the
// lock: the loop goes back to the exclusive create, where another process may win.
QCoro::Task<void> ProjectSessionLock::acquire() {
  const QString file = m_package.sessionFile();
  int recoveries = 0;
  for (;;) {
    const QString sessionId = uuidV4();
    Json content = Json::object();
    content["sessionId"] = toStd(sessionId);
    content["projectId"] = toStd(m_package.projectId());
    content["processId"] = static_cast<std::int64_t>(QCoreApplication::applicationPid());
    content["openedAt"] = toStd(m_clock.nowUtc().toIso8601String());
    content["appVersion"] = toStd(ProjectPackageService::kApplicationVersion);
    try {
      createExclusive(file, QByteArray::fromStdString(toCompactJson(content)));
      m_ownSessionId = sessionId;
      co_return;
    } catch (const FileSystemException&) {
      // No file at the path means the create failed for a reason other than a held lock, such as a
      // missing folder, so that error is passed on.
      if (!fs::exists(file)) throw;
    }
    // Checked before recovering, so after the last permitted recovery one more create is still
    // tried; if that fails too, the project is reported busy.
    if (recoveries >= kMaxRecoveries) {
      throw ProjectSessionBusyException(
          QStringLiteral("Project session lock stayed contested after %1 recovery attempts").arg(recoveries));
    }
    if (!co_await recoverDeadOwnerMarker()) throw ProjectSessionBusyException(kHeldMessage);
    ++recoveries;
  }
}

// Returns true only after the old file has been archived and removed; false means the lock must be
// respected. File-system errors while archiving or removing reach the caller of acquire.
QCoro::Task<bool> ProjectSessionLock::recoverDeadOwnerMarker() {
  const QString file = m_package.sessionFile();
  // An empty or half-written file may belong to an owner that is filling it
  // right now; it counts as held.
  const std::optional<Json> marker = readJsonObject(file);
  if (!marker) co_return false;
  const auto found = marker->find("processId");
  if (found == marker->end()) co_return false;
  const std::optional<std::int64_t> processId = positiveProcessId(*found);
  if (!processId) co_return false;

  // A process id that is no longer running is enough to recover. A running one may be an unrelated
  // process that was given the same number, so the opening time has to prove that.
  if (co_await m_probe.isAlive(*processId)) {
    const auto openedAt = marker->find("openedAt");
    if (openedAt == marker->end() || !openedAt->is_string()) co_return false;
    if (!co_await holderProvesPidReuse(toQString(openedAt->get<std::string>()), *processId)) co_return false;
  }

  const QString archive = m_package.recoveryDirectory() + QStringLiteral("/stale-session-") +
                          QString::number(m_clock.nowUtc().microsecondsSinceEpoch());
  fs::createDirectories(archive);
  // The copy is written before the original is removed, so a failed write leaves the lock in
  // place.
  fs::writeFileSynced(archive + QStringLiteral("/session.lock"), fs::readFile(file));
  fs::removeFile(file);
  co_return true;
}

// Compares the lock's opening time with the start time of the process now using that id. An
// unparsable time, a failing probe or an unknown start time proves nothing and gives false.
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
  // An owner must have started before it wrote its lock. A lock opened at 1000000 ms therefore
  // counts as stale only if the process started later than 1000000 plus the margin; a start
  // exactly at that sum still counts as held.
  co_return openedMs + kPidReuseMarginMs < *startMs;
}

// Does nothing if no lock is owned, and treats a file that has already vanished as released. The
// stored id is cleared only at the end, so after a failed deletion a later call can try again.
QCoro::Task<void> ProjectSessionLock::release() {
  if (!m_ownSessionId) co_return;
  const QString file = m_package.sessionFile();
  try {
    if (fs::exists(file)) {
      const Json marker = parseJson(fs::readFile(file));
      const bool ours = marker.is_object() && marker.contains("sessionId") && marker["sessionId"].is_string() &&
                        toQString(marker["sessionId"].get<std::string>()) == *m_ownSessionId;
      // Another session took the file over; it is theirs to remove.
      if (!ours) co_return;
      co_await deleteWithTransientRetry(file);
    }
  } catch (const FileSystemException& error) {
    if (error.kind() != FileSystemErrorKind::NotFound) throw;
  }
  m_ownSessionId.reset();
}

// Makes up to five attempts with waits of 10, 25, 50 and 100 ms between them, 185 ms in total; the
// fifth failure is raised.
QCoro::Task<void> ProjectSessionLock::deleteWithTransientRetry(QString file) {
  // Virus scanners and indexers hold a file for a moment after it changed.
  static constexpr std::array<int, 4> kRetryDelaysMs{10, 25, 50, 100};
  for (std::size_t attempt = 0;; ++attempt) {
    try {
      fs::removeFile(file);
      co_return;
    } catch (const FileSystemException& error) {
      // The goal is that the file is gone, so it does not matter who removed it.
      if (error.kind() == FileSystemErrorKind::NotFound || !fs::exists(file)) co_return;
      if (attempt >= kRetryDelaysMs.size()) throw;
    }
    // The wait sits outside the handler because C++ does not allow co_await inside a catch block.
    co_await async::delay(std::chrono::milliseconds(kRetryDelaysMs[attempt]), m_timers);
  }
}

}  // namespace zelk
