/*
 * Puts an fsync in front of the C library's and lets FsyncRecorder steer it through one
 * mutex-guarded State. A recorder holds no data itself: creating or destroying one clears both
 * lists, so two must not live at once. With none alive, calls go straight to the real fsync.
 */
#include "fsync_recorder.h"

#include "core/platform/paths.h"

#include <QFile>

#include <cerrno>
#include <dlfcn.h>
#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace zelk::testing {
namespace {

struct State {
  std::mutex mutex;
  bool recording = false;
  QStringList flushed;
  QStringList failing;
};

// Never destroyed: a flush may come while the process ends.
State& state() {
  static State* const instance = new State;
  return *instance;
}

QString pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  // readlink adds no terminating zero, so `n` alone marks the end.
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(target, static_cast<int>(n)));
}

}  // namespace

FsyncRecorder::FsyncRecorder() {
  std::lock_guard lock(state().mutex);
  state().recording = true;
  state().flushed.clear();
  state().failing.clear();
}

FsyncRecorder::~FsyncRecorder() {
  std::lock_guard lock(state().mutex);
  state().recording = false;
  state().flushed.clear();
  state().failing.clear();
}

QStringList FsyncRecorder::flushed() const {
  std::lock_guard lock(state().mutex);
  return state().flushed;
}

// /proc gives resolved paths, so the query is canonicalized to match.
bool FsyncRecorder::wasFlushed(const QString& path) const { return flushed().contains(paths::canonicalize(path)); }

void FsyncRecorder::failFor(const QString& path) {
  std::lock_guard lock(state().mutex);
  state().failing.push_back(paths::canonicalize(path));
}

}  // namespace zelk::testing

// Found before the C library's, because the executable comes first in the
// dynamic linker's lookup order.
extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  // RTLD_NEXT skips this definition; finding it again would recurse without end.
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
  auto& s = zelk::testing::state();
  {
    std::lock_guard lock(s.mutex);
    if (s.recording) {
      const QString path = zelk::testing::pathOf(fd);
      // A flush failed here is neither listed nor passed on.
      if (s.failing.contains(path)) {
        errno = EIO;
        return -1;
      }
      s.flushed.push_back(path);
    }
  }
  // Outside the lock, so a slow flush holds up no other thread.
  return real(fd);
}
