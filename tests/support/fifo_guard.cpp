/*
 * Detects an action that hangs on opening a FIFO, and frees it so the test can go on. One thread
 * runs the action while another watches a shared flag; past the deadline the watcher opens the
 * FIFOs until the action ends.
 */
#include "support/fifo_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelk::testing {

bool makeFifo(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

namespace {

// Waits a long while for `done`, then opens the FIFOs until it is set;
// true when it had to.
bool unblockWhileNotDone(const std::atomic<bool>& done, const QStringList& fifos) {
  // 3000 naps of 10 ms give the action about 30 seconds.
  for (int i = 0; i < 3000 && !done; ++i) QThread::msleep(10);
  const bool blocked = !done;
  while (!done) {
    for (const QString& fifo : fifos) {
      // Opening for both reading and writing supplies the missing peer, whichever end the action
      // waits for.
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    QThread::msleep(10);
  }
  return blocked;
}

}  // namespace

bool finishesWithoutBlocking(const std::function<void()>& action, const QStringList& fifos) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    action();
    done = true;
  });
  const bool blocked = unblockWhileNotDone(done, fifos);
  worker.join();
  return !blocked;
}

bool finishesWithoutBlockingHere(const std::function<void()>& action, const QStringList& fifos) {
  std::atomic<bool> done{false};
  bool blocked = false;
  // The result is read only after the join, so it needs no atomic.
  std::thread guard([&] { blocked = unblockWhileNotDone(done, fifos); });
  action();
  done = true;
  guard.join();
  return !blocked;
}

}  // namespace zelk::testing
