/*
 * Each replaced function passes the file's name to beforeFlush() and then either reports the error
 * it got or calls the library's own function. Hold, SlowDisk and Failure only write their wishes
 * into the one ProbeState, and the flushing threads read them there under its mutex. The state has
 * one place for each kind of object, so at most one Hold, one SlowDisk and one Failure may live at
 * a time: a second would replace the first's setting, and the end of either clears it.
 */
#include "support/sync_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace zelk::testing {

namespace {

struct ProbeState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<QString> held;
  bool releasedAll = false;
  // Flushes held at this moment; `wentOn` counts those let go since the current Hold began.
  int waiting = 0;
  int wentOn = 0;
  std::optional<QString> failing;
  // Has an entry just for the suffixes that flushesOf() was asked about.
  std::map<QString, int> started;
  std::optional<std::chrono::milliseconds> slow;
  std::thread::id slowWatched;
  QStringList slowFlushes;
};

// Function-local, so a flush made while other static objects are being built finds it ready.
ProbeState& probe() {
  static ProbeState state;
  return state;
}

thread_local int t_flushes = 0;

// Reads the link that Linux keeps for each open descriptor. readlink() does not end the text with
// a zero, so the length is passed on. When it fails the name is empty and matches no suffix but an
// empty one.
QString nameOf(int descriptor) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = ::readlink(link, target, sizeof target);
  return length > 0 ? QString::fromUtf8(target, static_cast<int>(length)) : QString();
}

// Before the real flush: counts it, slows, holds or fails it. Returns the
// error to fail with, 0 to go on.
int beforeFlush(const QString& name) {
  ++t_flushes;
  ProbeState& state = probe();
  std::unique_lock<std::mutex> hold(state.mutex);
  if (state.slow) {
    if (std::this_thread::get_id() == state.slowWatched) state.slowFlushes << name;
    const std::chrono::milliseconds delay = *state.slow;
    // Sleeps without the mutex, so that other flushes and the test's own questions are not held
    // up; the settings below are read after the delay.
    hold.unlock();
    std::this_thread::sleep_for(delay);
    hold.lock();
  }
  // One flush can count for several suffixes: "a.db" adds to both ".db" and "a.db".
  for (auto& [suffix, count] : state.started) {
    if (name.endsWith(suffix)) ++count;
  }
  // Checked before the hold, so a flush that is to fail never waits.
  if (state.failing && name.endsWith(*state.failing)) return EIO;
  if (state.held && name.endsWith(*state.held) && !state.releasedAll) {
    ++state.waiting;
    // Wakes waitForHeldFlush(), which watches `waiting`; the wait below then gives up the mutex
    // until the release or the Hold's end.
    state.changed.notify_all();
    state.changed.wait(hold, [&] { return state.releasedAll || !state.held; });
    --state.waiting;
    ++state.wentOn;
  }
  return 0;
}

// Finds the next definition after the program's own. A plain call by name would come back to the
// replacement and never end.
template <typename Function>
Function real(const char* name) {
  static std::mutex once;
  const std::lock_guard<std::mutex> hold(once);
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

int SyncProbe::flushesOnThisThread() { return t_flushes; }

int SyncProbe::flushesOf(const QString& suffix) {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  // The first call for a suffix adds it at 0 and returns 0, so a test must ask once before the
  // work that it wants counted.
  return state.started.try_emplace(suffix, 0).first->second;
}

SyncProbe::Hold::Hold(QString suffix) {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.held = std::move(suffix);
  state.releasedAll = false;
  state.wentOn = 0;
}

SyncProbe::Hold::~Hold() {
  ProbeState& state = probe();
  {
    const std::lock_guard<std::mutex> hold(state.mutex);
    // Clearing the suffix frees the waiting flushes, but the destructor does not wait until they
    // have gone on.
    state.held.reset();
  }
  state.changed.notify_all();
}

void SyncProbe::Hold::release() {
  ProbeState& state = probe();
  {
    const std::lock_guard<std::mutex> hold(state.mutex);
    state.releasedAll = true;
  }
  state.changed.notify_all();
}

bool SyncProbe::Hold::waitForHeldFlush(std::chrono::milliseconds limit) const {
  ProbeState& state = probe();
  std::unique_lock<std::mutex> hold(state.mutex);
  // Returns at once when a flush already waits, and false when the limit passes without one.
  return state.changed.wait_for(hold, limit, [&] { return state.waiting > 0; });
}

int SyncProbe::Hold::released() const {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.wentOn;
}

SyncProbe::SlowDisk::SlowDisk(std::chrono::milliseconds delay) {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.slow = delay;
  // The thread that builds the object is the one watched, so it must be built on the thread under
  // test.
  state.slowWatched = std::this_thread::get_id();
  state.slowFlushes.clear();
}

SyncProbe::SlowDisk::~SlowDisk() {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.slow.reset();
}

QStringList SyncProbe::SlowDisk::flushedByItsThread() const {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  return state.slowFlushes;
}

SyncProbe::Failure::Failure(QString suffix) {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.failing = std::move(suffix);
}

SyncProbe::Failure::~Failure() {
  ProbeState& state = probe();
  const std::lock_guard<std::mutex> hold(state.mutex);
  state.failing.reset();
}

}  // namespace zelk::testing

// The program's own definitions, found before the C library's.
extern "C" int fdatasync(int descriptor) {
  using Real = int (*)(int);
  static const Real realFlush = zelk::testing::real<Real>("fdatasync");
  if (const int error = zelk::testing::beforeFlush(zelk::testing::nameOf(descriptor)); error != 0) {
    // Fails as the library does, with -1 and errno, and the real flush is not made.
    errno = error;
    return -1;
  }
  return realFlush(descriptor);
}

extern "C" int fsync(int descriptor) {
  using Real = int (*)(int);
  static const Real realFlush = zelk::testing::real<Real>("fsync");
  if (const int error = zelk::testing::beforeFlush(zelk::testing::nameOf(descriptor)); error != 0) {
    errno = error;
    return -1;
  }
  return realFlush(descriptor);
}

extern "C" int sync_file_range(int descriptor, off64_t offset, off64_t length, unsigned int flags) {
  using Real = int (*)(int, off64_t, off64_t, unsigned int);
  static const Real realFlush = zelk::testing::real<Real>("sync_file_range");
  if (const int error = zelk::testing::beforeFlush(zelk::testing::nameOf(descriptor)); error != 0) {
    errno = error;
    return -1;
  }
  return realFlush(descriptor, offset, length, flags);
}

extern "C" int msync(void* address, size_t length, int flags) {
  using Real = int (*)(void*, size_t, int);
  static const Real realFlush = zelk::testing::real<Real>("msync");
  // An asynchronous msync only schedules the write.
  if ((flags & MS_SYNC) != 0) {
    // A mapping comes without a descriptor to name, so all of them share this text, which also
    // serves as their suffix.
    if (const int error = zelk::testing::beforeFlush(QStringLiteral("mapped memory")); error != 0) {
      errno = error;
      return -1;
    }
  }
  return realFlush(address, length, flags);
}
