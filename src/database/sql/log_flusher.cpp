/*
 * Runs one background thread per database that sends the write-ahead log to the disk and tells
 * waiting code how far it got. Two counters under one mutex carry the state: committed() raises
 * m_committed, and run() raises m_durable to the count it read before a successful flush. Blocking
 * callers wait on the condition variable, while coroutines park in m_awaiters and are settled by
 * publish(), which run() posts to the application object's thread. A process-wide list of weak
 * pointers lets callers find the flushers by path. A failed flush is final: the loop ends and
 * m_durable never rises again.
 */
#include "database/sql/log_flusher.h"

#include "core/async/completer.h"
#include "core/async/next_turn.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace zelk::sql {

namespace {

// The log's name is new in the folder when the session began the log: its
// entry must reach the disk as well, once.
int flushFolderOf(const QString& databasePath) {
  const int folder =
      ::open(QFile::encodeName(QFileInfo(databasePath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  // The error number is taken before the close, which may overwrite errno.
  const int flushed = ::fsync(folder) == 0 ? 0 : errno;
  ::close(folder);
  return flushed;
}

// Callable from the flusher's thread: the report is queued to the application object's thread.
// Without that object there is no thread to post to, so the report is made right here.
void reportOnOwnersThread(std::exception_ptr error) {
  if (QCoreApplication::instance() == nullptr) {
    reportPlatformError(std::move(error));
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [error = std::move(error)] { reportPlatformError(error); }, Qt::QueuedConnection);
}

// Two spellings of one file, such as a symbolic link and its target, give the same key. The
// canonical path is empty for a file that does not exist, hence the fallback to the absolute path.
QString keyOf(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

struct Flushers {
  std::mutex mutex;
  std::vector<std::pair<QString, std::weak_ptr<LogFlusher>>> live;
};

Flushers& flushers() {
  static Flushers all;
  return all;
}

// Flushers of one database, or of all when `path` is null. The result holds strong references, so
// the caller can wait on them after the list's mutex is released, without blocking start() or
// forget().
std::vector<std::shared_ptr<LogFlusher>> flushersOf(const QString* path) {
  const QString key = path != nullptr ? keyOf(*path) : QString();
  Flushers& all = flushers();
  const std::lock_guard<std::mutex> hold(all.mutex);
  std::vector<std::shared_ptr<LogFlusher>> found;
  for (const auto& [entry, flusher] : all.live) {
    if (path != nullptr && entry != key) continue;
    if (std::shared_ptr<LogFlusher> alive = flusher.lock()) found.push_back(std::move(alive));
  }
  return found;
}

}  // namespace

std::shared_ptr<LogFlusher> LogFlusher::start(const QString& databasePath, int heldLog,
                                              std::function<void()> beforeFlush,
                                              std::function<Due()> betweenFlushes) {
  if (heldLog < 0) return nullptr;
  const int descriptor = heldLog;
  std::shared_ptr<LogFlusher> flusher(new LogFlusher(databasePath, descriptor, std::move(beforeFlush), std::move(betweenFlushes)));
  // The thread gets a raw pointer, so it does not keep the flusher alive; the destructor joins it
  // before the members go.
  flusher->m_thread = std::thread([raw = flusher.get()] { raw->run(); });
  Flushers& all = flushers();
  const std::lock_guard<std::mutex> hold(all.mutex);
  all.live.emplace_back(keyOf(databasePath), flusher);
  return flusher;
}

LogFlusher::LogFlusher(QString path, int descriptor, std::function<void()> beforeFlush,
                       std::function<Due()> betweenFlushes)
    : m_path(std::move(path)),
      m_descriptor(descriptor),
      m_beforeFlush(std::move(beforeFlush)),
      m_betweenFlushes(std::move(betweenFlushes)) {}

LogFlusher::~LogFlusher() {
  finish();
  releaseDescriptor();
}

void LogFlusher::committed() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stopping) return;
    ++m_committed;
  }
  m_changed.notify_all();
}

std::uint64_t LogFlusher::commits() const {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return m_committed;
}

void LogFlusher::runBetween(std::unique_lock<std::mutex>& hold, Due& due) {
  // Cleared first, so a callback that throws leaves no due time and is next run only after another
  // flush.
  due.reset();
  if (!m_betweenFlushes) return;
  hold.unlock();
  try {
    due = m_betweenFlushes();
  } catch (...) {
    reportOnOwnersThread(std::current_exception());
  }
  hold.lock();
}

void LogFlusher::run() {
  std::unique_lock<std::mutex> hold(m_mutex);
  Due due;
  runBetween(hold, due);
  // After a failure only stopping ends the wait. While stopping, the loop still flushes whatever
  // is committed before it breaks out.
  const auto flushDue = [this] { return m_stopping || (!m_failure && m_committed > m_durable); };
  for (;;) {
    if (!due) {
      m_changed.wait(hold, flushDue);
    } else if (!m_changed.wait_until(hold, *due, flushDue)) {
      // The time came with no flush due. Had both been true, the wait would have returned true and
      // the flush would have gone first.
      runBetween(hold, due);
      continue;
    }
    if (m_failure || m_committed <= m_durable) break;  // stopping, nothing left to flush
    // Read before the lock is released, so only commits surely in the log are claimed. With
    // m_committed 5 and m_durable 2, one flush covers three commits; if two more arrive meanwhile,
    // m_durable becomes 5 against 7 and the next round flushes without waiting.
    const std::uint64_t reached = m_committed;
    const bool folderToo = !m_folderFlushed;
    hold.unlock();
    if (m_beforeFlush) {
      try {
        m_beforeFlush();
      } catch (...) {
        reportOnOwnersThread(std::current_exception());
      }
    }
    // Everything written to the log before this call reaches the disk.
    int failed = ::fdatasync(m_descriptor) == 0 ? 0 : errno;
    // Asked for until one flush has succeeded as a whole; a folder that cannot be flushed counts
    // as a failed flush.
    if (failed == 0 && folderToo) failed = flushFolderOf(m_path);
    hold.lock();
    if (failed != 0) {
      // The kernel may have dropped what it could not write; a later flush
      // that succeeds proves nothing about it.
      m_failure = std::make_exception_ptr(
          FileSystemException::fromErrno(failed, QStringLiteral("Cannot flush the database's log"), m_path + QStringLiteral("-wal")));
    } else {
      m_durable = reached;
      m_folderFlushed = true;
    }
    m_changed.notify_all();
    // Without an application object nothing awaits; finish() settles the rest.
    if (QCoreApplication::instance() != nullptr) {
      // The queued call holds a weak pointer, as the flusher may be gone by the time it runs.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [weak = weak_from_this()] {
            if (const std::shared_ptr<LogFlusher> self = weak.lock()) self->publish();
          },
          Qt::QueuedConnection);
    }
    if (m_failure) break;
    runBetween(hold, due);
  }
  // Releases blocked waiters whose commit will no longer be reached.
  m_ended = true;
  m_changed.notify_all();
}

// Copies the state under the lock and settles awaiters without it, so completing one cannot block
// on m_mutex held here.
void LogFlusher::publish() {
  std::uint64_t durable = 0;
  std::exception_ptr failure;
  bool ended = false;
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    durable = m_durable;
    failure = m_failure;
    ended = m_ended;
  }
  while (!m_awaiters.empty()) {
    auto first = m_awaiters.begin();
    // Tested before the failure, so commits that reached the disk earlier still succeed. With
    // durable 5 and a failure set, awaiters of 4 and 5 complete and an awaiter of 7 gets the
    // error.
    if (first->first <= durable) {
      first->second->complete();
    } else if (failure) {
      first->second->completeError(failure);
    } else if (ended) {
      first->second->completeError(std::make_exception_ptr(
          StateError(QStringLiteral("The database closed before its log reached the disk: ") + m_path)));
    } else {
      break;
    }
    m_awaiters.erase(first);
  }
}

QCoro::Task<void> LogFlusher::durable(std::shared_ptr<LogFlusher> flusher) {
  // start() gives no flusher when there is no held log; then there is nothing to wait for.
  if (!flusher) co_return;
  auto done = std::make_shared<Completer<void>>();
  const SharedFuture<void> reached = done->future();
  // Equal keys in a multimap keep their insertion order, which gives the promised order among
  // awaiters of the same commit.
  flusher->m_awaiters.emplace(flusher->commits(), std::move(done));
  flusher->publish();
  // On the disk already: it resumes after those that began to wait before
  // it and were settled by the same news, whose resumptions are queued.
  if (reached.isCompleted()) co_await async::nextTurn();
  co_await reached;
}

bool LogFlusher::waitUntilDurable() {
  std::unique_lock<std::mutex> hold(m_mutex);
  // Fixed at the call, so commits that keep coming cannot prolong the wait.
  const std::uint64_t wanted = m_committed;
  m_changed.wait(hold, [&] { return m_durable >= wanted || m_failure || m_ended; });
  return m_durable >= wanted;
}

void LogFlusher::stopFlushing() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void LogFlusher::finish() {
  // The thread must have ended first: only then is m_durable final, and publish() can settle every
  // awaiter, by success or by error.
  stopFlushing();
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_ended = true;
  }
  m_changed.notify_all();
  publish();
  forget();
}

// run() reads m_descriptor without the lock, so this must come after the thread is joined.
void LogFlusher::releaseDescriptor() {
  // Never closed here: the registry of held descriptors closes it after the
  // last connection of this process to the file (database_files.h).
  m_descriptor = -1;
}

void LogFlusher::forget() {
  Flushers& all = flushers();
  const std::lock_guard<std::mutex> hold(all.mutex);
  // Expired entries go as well. From the destructor this flusher's own weak pointer has already
  // expired, so the first test removes it.
  std::erase_if(all.live, [this](const auto& entry) {
    const std::shared_ptr<LogFlusher> alive = entry.second.lock();
    return !alive || alive.get() == this;
  });
}

bool LogFlusher::waitForFlushOf(const QString& databasePath) {
  bool all = true;
  // The wait stands left of `&&`, so each flusher is waited for even after one has failed. With no
  // flusher for the path the answer is true.
  for (const std::shared_ptr<LogFlusher>& flusher : flushersOf(&databasePath)) all = flusher->waitUntilDurable() && all;
  return all;
}

void LogFlusher::waitForEveryFlush() {
  for (const std::shared_ptr<LogFlusher>& flusher : flushersOf(nullptr)) flusher->waitUntilDurable();
}

}  // namespace zelk::sql
