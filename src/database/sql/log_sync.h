#pragma once
// Brings a database's write-ahead log to the disk on a thread of its own
// after each commit. The owner commits without waiting for the disk: while a
// fold or a copy writes hundreds of megabytes to the same disk, one flush
// of the log waits behind them for a tenth of a second and more, and the UI
// thread must not. A commit is durable moments later; whatever must not
// happen before that (removing the recovery copy of what was written) asks
// pendingFor() first.
#include <QFile>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace zelk::sql {

class LogSync {
 public:
  // For the database at `databasePath`, whose log is `<path>-wal`.
  explicit LogSync(const QString& databasePath) : m_database(databasePath), m_log(databasePath + QStringLiteral("-wal")) {
    const std::lock_guard<std::mutex> hold(registry().mutex);
    registry().syncs[m_database] = this;
  }
  ~LogSync() {
    stop();
    const std::lock_guard<std::mutex> hold(registry().mutex);
    const auto found = registry().syncs.find(m_database);
    if (found != registry().syncs.end() && found->second == this) registry().syncs.erase(found);
  }
  LogSync(const LogSync&) = delete;
  LogSync& operator=(const LogSync&) = delete;

  // After each commit of the owner.
  void committed() {
    {
      const std::lock_guard<std::mutex> hold(m_mutex);
      if (m_stopped) return;
      ++m_committed;
      if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
  }
  // Whether every commit counted so far is on the disk.
  bool durable() const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_synced >= m_committed;
  }
  // Ends the thread, and flushes what is still pending: a close that cannot
  // fold the log (another program reads) leaves it as it is.
  void stop() {
    {
      const std::lock_guard<std::mutex> hold(m_mutex);
      if (m_stopped) return;
      m_stopped = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_synced < m_committed) flush();
    m_synced = m_committed;
  }

  // Whether a commit of the open database at `databasePath` is not yet on
  // the disk.
  static bool pendingFor(const QString& databasePath) {
    const std::lock_guard<std::mutex> hold(registry().mutex);
    const auto found = registry().syncs.find(databasePath);
    return found != registry().syncs.end() && !found->second->durable();
  }

 private:
  struct Registry {
    std::mutex mutex;
    std::map<QString, LogSync*> syncs;
  };
  static Registry& registry() {
    static Registry shared;
    return shared;
  }

  void run() {
    std::unique_lock<std::mutex> hold(m_mutex);
    for (;;) {
      m_wake.wait(hold, [this] { return m_stopped || m_synced < m_committed; });
      if (m_stopped) return;
      // Commits made while this flush runs wait for the next one.
      const std::uint64_t target = m_committed;
      hold.unlock();
      flush();
      hold.lock();
      m_synced = target;
    }
  }
  void flush() const {
    // The log's pages are the file's, whichever descriptor flushes them. A
    // log gone meanwhile was folded into the file, which the fold flushed.
    const int fd = ::open(QFile::encodeName(m_log).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::close(fd);
  }

  const QString m_database;
  const QString m_log;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::uint64_t m_committed = 0;
  std::uint64_t m_synced = 0;
  bool m_stopped = false;
  std::thread m_thread;
};

}  // namespace zelk::sql
