#pragma once
// Sends one database's write-ahead log to the disk off the thread that
// commits. The owner's connection writes its log without flushing it
// (`synchronous = NORMAL`), so a commit returns once its pages are in the
// log; this flusher, on a thread of its own, flushes the log after the
// commits, as many at a time as came meanwhile, and counts how far the log
// is on the disk. What may only happen once a commit survives a power cut
// (the save status saying saved, a recovery copy going away, a close, a
// copy, a forced end) waits for that count, in the order of the commits.
//
// The flush goes through the descriptor of the log that the registry of
// held descriptors keeps for the owner's connection (database_files.h):
// a descriptor opened and closed beside a live connection would drop the
// process's locks on the file.
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zelk {
template <typename T>
class Completer;
}

namespace zelk::sql {

class LogFlusher : public std::enable_shared_from_this<LogFlusher> {
 public:
  // `heldLog`: the held descriptor of `<databasePath>-wal`, valid until
  // releaseDescriptor(); none when it is -1 (the commits then flush
  // themselves). `beforeFlush` runs on the flusher's thread before each
  // flush (the record of the log's new round); its error is reported to
  // diagnostics and the flush goes on. `betweenFlushes` runs there too,
  // never before a flush: at the start, after each flush and when the time
  // it last answered has come (work nothing waits for, such as a record
  // that could not be written, tried again); it answers when it wants to
  // run next, or nothing.
  using Due = std::optional<std::chrono::steady_clock::time_point>;
  static std::shared_ptr<LogFlusher> start(const QString& databasePath, int heldLog,
                                           std::function<void()> beforeFlush = {},
                                           std::function<Due()> betweenFlushes = {});
  ~LogFlusher();
  LogFlusher(const LogFlusher&) = delete;
  LogFlusher& operator=(const LogFlusher&) = delete;

  // After each commit of the owner's connection, on its thread.
  void committed();
  std::uint64_t commits() const;

  // Completes, on the owner's thread, once every commit made before the
  // call is on the disk; awaiters resume in the order they began to wait.
  // Throws FileSystemException when a flush failed: from then on nothing
  // more counts as on the disk.
  static QCoro::Task<void> durable(std::shared_ptr<LogFlusher> flusher);
  // The same, blocking, from any thread; false when a flush failed.
  bool waitUntilDurable();
  // Flushes what was committed and ends the thread, on any thread (the
  // flush may wait on the disk); later commits are not counted.
  void stopFlushing();
  // As stopFlushing, then settles every awaiter; on the owner's thread,
  // before the connection closes or once a worker's stopFlushing returned.
  void finish();
  // Stops using the log's descriptor; after finish(), before the registry
  // may close it.
  void releaseDescriptor();

  // Waits for the flusher of the database at `path` (none: at once), for
  // a copy that must not be reported made before the file holds as much.
  static bool waitForFlushOf(const QString& databasePath);
  // Waits for every flusher of this process, for an end that does not
  // wait for the close.
  static void waitForEveryFlush();

 private:
  LogFlusher(QString path, int descriptor, std::function<void()> beforeFlush, std::function<Due()> betweenFlushes);
  // Runs betweenFlushes without the lock; `hold` is locked again after.
  void runBetween(std::unique_lock<std::mutex>& hold, Due& due);
  void run();
  // On the owner's thread: settles the awaiters the flushes so far reached.
  void publish();
  void forget();

  const QString m_path;
  int m_descriptor;
  std::function<void()> m_beforeFlush;
  std::function<Due()> m_betweenFlushes;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::uint64_t m_committed = 0;
  std::uint64_t m_durable = 0;
  std::exception_ptr m_failure;
  bool m_stopping = false;
  bool m_ended = false;
  bool m_folderFlushed = false;
  // Owner's thread only: awaiters by the commit they wait for, in the
  // order they began to wait.
  std::multimap<std::uint64_t, std::shared_ptr<Completer<void>>> m_awaiters;
  std::thread m_thread;
};

}  // namespace zelk::sql
