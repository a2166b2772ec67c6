#pragma once
// Stands in for the C library's fsync, fdatasync, msync and
// sync_file_range in a test program (the
// program's own definitions come before the library's for SQLite and the
// app alike): counts the flushes each thread makes, and holds or fails the
// flushes of chosen files, as a slow or broken disk would. Everything else
// goes to the real functions.
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

namespace zelk::testing {

class SyncProbe {
 public:
  // Flushes the calling thread has made since the program started.
  static int flushesOnThisThread();
  // Flushes of files whose name ends with `suffix` (all threads), counted
  // from the first call with that suffix on.
  static int flushesOf(const QString& suffix);

  // While it lives, each flush of a file whose name ends with `suffix`
  // waits until release() (or the holder's end).
  class Hold {
   public:
    explicit Hold(QString suffix);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // Lets every waiting flush, and every later one, go on.
    void release();
    // Whether a flush is waiting now; waits for one at most `limit`.
    bool waitForHeldFlush(std::chrono::milliseconds limit) const;
    // Flushes that went on after being held.
    int released() const;
  };

  // While it lives, every flush waits `delay` before it goes on, as a slow
  // disk makes it, and those the thread that made this object makes (the
  // UI thread's, in a test of screens) are named.
  class SlowDisk {
   public:
    explicit SlowDisk(std::chrono::milliseconds delay);
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;
    // The files the constructing thread flushed meanwhile, in order.
    QStringList flushedByItsThread() const;
  };

  // While it lives, flushes of files whose name ends with `suffix` fail
  // with EIO.
  class Failure {
   public:
    explicit Failure(QString suffix);
    ~Failure();
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;
  };
};

// Lets a held flush go a moment after it began to wait, and says so just
// before: whatever finished with `released()` still false did not wait for
// it. Lets it go after a few seconds all the same, so that code which
// flushes on the committing thread fails a test instead of hanging it.
class LateRelease {
 public:
  explicit LateRelease(SyncProbe::Hold& hold, std::chrono::milliseconds after = std::chrono::milliseconds(300))
      : m_thread([this, &hold, after] {
          if (hold.waitForHeldFlush(std::chrono::seconds(4))) std::this_thread::sleep_for(after);
          m_released = true;
          hold.release();
        }) {}
  ~LateRelease() { m_thread.join(); }
  LateRelease(const LateRelease&) = delete;
  LateRelease& operator=(const LateRelease&) = delete;
  bool released() const { return m_released; }

 private:
  std::atomic<bool> m_released{false};
  std::thread m_thread;
};

}  // namespace zelk::testing
