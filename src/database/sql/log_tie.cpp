#include "database/sql/log_tie.h"

#include "core/diagnostics/error_hooks.h"
#include "database/sql/database_files.h"
#include "database/sql/fold_gate.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace zelk::sql {

namespace {

// A record that fails is tried again after these pauses, doubling: each try
// writes and flushes a file, which must not compete with the commits.
constexpr std::chrono::milliseconds kFirstRetry{250};
constexpr std::chrono::milliseconds kLongestRetry{4000};

// The log's index: how many frames the log holds (in its header, at 16)
// and how many of them are in the file (at 96), in this machine's order.
constexpr int kIndexMaxFrame = 16;
constexpr int kIndexBackfill = 96;

std::uint32_t nativeAt(const QByteArray& bytes, int offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

bool sameLog(const std::optional<LogHeader>& a, const LogHeader& b) {
  return a && a->salt1 == b.salt1 && a->salt2 == b.salt2;
}

}  // namespace

LogTie::LogTie(QString databasePath, std::uint32_t token) : m_path(std::move(databasePath)), m_token(token) {}

LogTie::LogTie(QString databasePath, std::uint32_t fileToken, std::optional<LogHeader> log, std::uint32_t token)
    : m_path(std::move(databasePath)), m_token(fileToken), m_next(token), m_nextCommitted(true), m_log(log) {}

LogTie::LogTie(QString databasePath, std::uint32_t fileToken, std::optional<LogHeader> log)
    : m_path(std::move(databasePath)), m_token(fileToken), m_log(log) {}

bool LogTie::tied() const {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return m_tied;
}

QString LogTie::recordFailure() const {
  const std::lock_guard<std::mutex> hold(m_failureMutex);
  return m_recordFailure;
}

void LogTie::setOnRecordFailureChange(std::function<void()> changed) {
  const std::lock_guard<std::mutex> hold(m_failureMutex);
  m_onRecordFailureChange = std::move(changed);
}

void LogTie::setRecordFailureLocked(const QString& failure) {
  const std::lock_guard<std::mutex> hold(m_failureMutex);
  if (failure == m_recordFailure) return;
  m_recordFailure = failure;
  if (m_onRecordFailureChange) m_onRecordFailureChange();
}

std::uint32_t LogTie::tokenOnceFolded() const {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return m_nextCommitted ? m_next : m_token;
}

bool LogTie::recordLocked() {
  if (m_recordHeld && std::chrono::steady_clock::now() < m_retryAt) return false;
  try {
    if (m_log) {
      recordLogInUse(m_path, m_token, *m_log, m_next, m_reached);
    } else {
      recordSessionStart(m_path, m_token, m_next);
    }
    m_recordHeld = false;
    m_retryWanted = false;
    m_backoff = std::chrono::milliseconds(0);
    setRecordFailureLocked(QString());
    return true;
  } catch (...) {
    // The record on disk still names this log: nothing may start it over
    // (a removal that failed would leave it naming the old one as well).
    if (!m_recordHeld) reportPlatformError(std::current_exception());
    failedLocked(userErrorText(std::current_exception()));
    return false;
  }
}

void LogTie::failedLocked(const QString& failure) {
  m_recordHeld = true;
  m_retryWanted = true;
  m_backoff = m_backoff.count() == 0 ? kFirstRetry : std::min(m_backoff * 2, kLongestRetry);
  m_retryAt = std::chrono::steady_clock::now() + m_backoff;
  setRecordFailureLocked(failure);
}

void LogTie::holdFromTheOpen(const QString& failure) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  failedLocked(failure);
}

std::optional<std::chrono::steady_clock::time_point> LogTie::retryRecord() {
  if (!m_retryWanted) return std::nullopt;
  const std::unique_lock<std::mutex> hold(m_mutex, std::try_to_lock);
  // A fold holds the tie, and tries the record itself.
  if (!hold.owns_lock()) return std::chrono::steady_clock::now() + kFirstRetry;
  if (!m_recordHeld) return std::nullopt;
  if (recordLocked()) return std::nullopt;
  return m_retryAt;
}

void LogTie::logStartedLocked(const LogHeader& header) {
  // A log starts over only once the last one is folded in whole, and with
  // it the token it carried.
  if (m_log && m_nextCommitted) m_token = m_next;
  // The session's own token, committed into a log it found empty and could
  // not leave at the open, is in this very log.
  const bool ownTokenInIt = !m_log && m_nextCommitted;
  if (!ownTokenInIt) {
    m_next = 0;
    m_nextCommitted = false;
  }
  m_nextFrame = 0;
  m_nextReached = false;
  m_reached.clear();
  m_log = header;
}

bool LogTie::logMayHaveStarted() {
  // The fold thread holds the tie while it writes the record: the commit
  // does not wait for that flush. The fold records a log it finds started,
  // and a kill before either did leaves a log one start ahead of the
  // record, which the record still accepts.
  const std::unique_lock<std::mutex> hold(m_mutex, std::try_to_lock);
  if (!hold.owns_lock()) return true;
  return recordStartedLocked();
}

bool LogTie::startRound(const std::function<bool()>& start) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  const bool started = start();
  recordStartedLocked();
  return started;
}

bool LogTie::recordStartedLocked() {
  if (!m_tied) return true;
  const std::optional<LogHeader> header = readLogHeader(m_path + QStringLiteral("-wal"));
  if (!header || sameLog(m_log, *header)) return !m_recordHeld;
  logStartedLocked(*header);
  return recordLocked();
}

void LogTie::afterFold(int logFrames, int foldedFrames) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (m_nextCommitted && foldedFrames >= m_nextFrame && foldedFrames < logFrames) m_nextReached = true;
}

LogTie::Fold LogTie::beforeFold(sqlite3* folding, FoldGate& gate) {
  std::uint32_t next = 0;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    const std::optional<LogHeader> header = readLogHeader(m_path + QStringLiteral("-wal"));
    if (!header) return Fold::nothing;
    const QByteArray index = DatabaseFiles::readStart(m_path, "-shm", kIndexBackfill + 4);
    if (index.size() == kIndexBackfill + 4 && nativeAt(index, kIndexBackfill) >= nativeAt(index, kIndexMaxFrame)) {
      return Fold::nothing;
    }
    if (!m_tied) return Fold::now;
    if (!sameLog(m_log, *header)) {
      // The owner's commit that started this log has not recorded it yet.
      logStartedLocked(*header);
      if (!recordLocked()) return Fold::later;
    } else if (m_recordHeld && !recordLocked()) {
      return Fold::later;
    }
    if (m_nextCommitted && m_nextReached) {
      // The file may hold it short of the whole log: still accepted for
      // this log, never carried into the next.
      m_reached.push_back(m_next);
      m_next = 0;
      m_nextCommitted = false;
      m_nextReached = false;
    }
    if (m_nextCommitted) return Fold::now;
    if (m_next == 0) {
      m_next = newFileToken();
      // Named before the log holds it: a kill in between leaves a file
      // with the old token, which the record still accepts.
      if (!recordLocked()) return Fold::later;
    }
    next = m_next;
  }
  // Without the tie's lock: the owner's next commit must not wait for this
  // one's flush.
  int frames = 0;
  sqlite3_wal_hook(
      folding,
      [](void* count, sqlite3*, const char*, int logFrames) {
        *static_cast<int*>(count) = logFrames;
        return SQLITE_OK;
      },
      &frames);
  const QByteArray mark = "PRAGMA application_id = " + QByteArray::number(next);
  const bool marked =
      gate.foldWrite(folding, [&] { return sqlite3_exec(folding, mark.constData(), nullptr, nullptr, nullptr) == SQLITE_OK; });
  sqlite3_wal_hook(folding, nullptr, nullptr);
  if (!marked) return Fold::later;
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (m_next == next) {
    m_nextCommitted = true;
    m_nextFrame = frames;
  }
  return Fold::now;
}

}  // namespace zelk::sql
