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

bool finishesWithoutBlocking(const std::function<void()>& action, const QStringList& fifos) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    action();
    done = true;
  });
  for (int i = 0; i < 3000 && !done; ++i) QThread::msleep(10);
  const bool finished = done;
  while (!done) {
    for (const QString& fifo : fifos) {
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    QThread::msleep(10);
  }
  worker.join();
  return finished;
}

}  // namespace zelk::testing
