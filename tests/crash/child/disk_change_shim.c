/* Counts the calls by which the crash child changes files below one folder,
 * and kills the child with SIGKILL just before the chosen one.
 *
 * The child executable defines the C library's file functions itself and
 * exports them, so the app library, Qt and SQLite all call these first; each
 * passes on to the next definition (the sanitizer's or the C library's).
 * Only calls that change what is on the disk count: creating or truncating a
 * file, writing to one, renaming, linking, deleting, making or removing a
 * folder, truncating. A flush does not count (and is skipped, see the end).
 *
 * The environment says what to do:
 *   ZELK_CRASH_ROOT     only paths below this folder count
 *   ZELK_CRASH_TRACE    one line per counted call is appended here
 *   ZELK_CRASH_KILL_AT  the 1-based call to die before; 0 or unset: none
 *   ZELK_POWER_CUT_DIR  power-cut mode: flushes are recorded by the
 *                       power-cut model, which writes its cuts here
 * Counting runs only between crash_shim_arm() and crash_shim_disarm(). */
#define _GNU_SOURCE
#include "disk_change_shim.h"
#include "power_cut_recorder.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static atomic_int g_armed;
static atomic_int g_power;
static atomic_long g_count;
static long g_killAt;
static int g_trace = -1;
static char g_root[PATH_MAX];
static size_t g_rootLength;

typedef ssize_t (*WriteFn)(int, const void*, size_t);

static void* next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (found == NULL) abort();
  return found;
}

#define NEXT(name)                      \
  static __typeof__(&name) real_##name; \
  if (real_##name == NULL) real_##name = (__typeof__(&name))next(#name)

static void traceLine(const char* text, size_t length) {
  if (g_trace < 0) return;
  static WriteFn realWrite;
  if (realWrite == NULL) realWrite = (WriteFn)next("write");
  realWrite(g_trace, text, length);
}

void crash_shim_arm(void) {
  const char* root = getenv("ZELK_CRASH_ROOT");
  const char* trace = getenv("ZELK_CRASH_TRACE");
  const char* killAt = getenv("ZELK_CRASH_KILL_AT");
  g_root[0] = '\0';
  if (root != NULL && strlen(root) < sizeof g_root) strcpy(g_root, root);
  g_rootLength = strlen(g_root);
  while (g_rootLength > 1 && g_root[g_rootLength - 1] == '/') g_root[--g_rootLength] = '\0';
  g_killAt = killAt != NULL ? atol(killAt) : 0;
  if (trace != NULL && g_trace < 0) {
    typedef int (*OpenFn)(const char*, int, ...);
    OpenFn realOpen = (OpenFn)next("open");
    g_trace = realOpen(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  atomic_store(&g_count, 0);
  const char* power = getenv("ZELK_POWER_CUT_DIR");
  const int powerCut = g_rootLength > 0 && power != NULL && *power != '\0';
  if (powerCut) power_cut_arm(g_root, power);
  atomic_store(&g_power, powerCut);
  atomic_store(&g_armed, g_rootLength > 0);
}

long crash_shim_disarm(void) {
  atomic_store(&g_armed, 0);
  if (atomic_exchange(&g_power, 0)) power_cut_finish();
  return atomic_load(&g_count);
}

void crash_shim_trace(const char* text) {
  char line[PATH_MAX + 64];
  const int length = snprintf(line, sizeof line, "%s\n", text);
  if (length > 0) traceLine(line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

/* The absolute form of `path` as seen from `dirfd`, without touching it. */
static int absolutePath(int dirfd, const char* path, char* out, size_t size) {
  if (path == NULL) return 0;
  if (path[0] == '/') {
    if (strlen(path) >= size) return 0;
    strcpy(out, path);
    return 1;
  }
  char base[PATH_MAX];
  if (dirfd == AT_FDCWD) {
    if (getcwd(base, sizeof base) == NULL) return 0;
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, base, sizeof base - 1);
    if (n <= 0) return 0;
    base[n] = '\0';
  }
  return snprintf(out, size, "%s/%s", base, path) < (int)size;
}

static int fdPath(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, out, size - 1);
  if (n <= 0) return 0;
  out[n] = '\0';
  return 1;
}

static int below(const char* path) {
  return strncmp(path, g_root, g_rootLength) == 0 && (path[g_rootLength] == '/' || path[g_rootLength] == '\0');
}

/* Records one change and dies first when it is the chosen one. */
static void count(const char* kind, const char* path, const char* other) {
  const long n = atomic_fetch_add(&g_count, 1) + 1;
  char line[2 * PATH_MAX + 64];
  int length;
  if (other != NULL) {
    length = snprintf(line, sizeof line, "%ld %s %s -> %s\n", n, kind, path, other);
  } else {
    length = snprintf(line, sizeof line, "%ld %s %s\n", n, kind, path);
  }
  if (length > 0) traceLine(line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
  if (n == g_killAt) {
    traceLine("KILLED\n", 7);
    kill(getpid(), SIGKILL);
    for (;;) pause();
  }
}

static void atPath(const char* kind, int dirfd, const char* path) {
  if (!atomic_load(&g_armed)) return;
  char absolute[PATH_MAX];
  if (absolutePath(dirfd, path, absolute, sizeof absolute) && below(absolute)) count(kind, absolute, NULL);
}

static void atTwoPaths(const char* kind, int fromDir, const char* from, int toDir, const char* to) {
  if (!atomic_load(&g_armed)) return;
  char first[PATH_MAX];
  char second[PATH_MAX];
  const int hasFirst = absolutePath(fromDir, from, first, sizeof first) && below(first);
  const int hasSecond = absolutePath(toDir, to, second, sizeof second) && below(second);
  if (hasFirst || hasSecond) count(kind, hasFirst ? first : from, hasSecond ? second : to);
}

static void atFd(const char* kind, int fd, size_t bytes) {
  if (!atomic_load(&g_armed) || bytes == 0) return;
  char path[PATH_MAX];
  if (fdPath(fd, path, sizeof path) && below(path)) count(kind, path, NULL);
}

/* Opening changes the disk only when it creates or empties a file. Answers
 * whether it makes a new file below the root. */
static int atOpen(int dirfd, const char* path, int flags) {
  if (!atomic_load(&g_armed)) return 0;
  char absolute[PATH_MAX];
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    /* nameless until linked, but a new file all the same */
    return absolutePath(dirfd, path, absolute, sizeof absolute) && below(absolute);
  }
  if ((flags & (O_CREAT | O_TRUNC)) == 0) return 0;
  if (!absolutePath(dirfd, path, absolute, sizeof absolute) || !below(absolute)) return 0;
  struct stat info;
  const int saved = errno;
  const int exists = stat(absolute, &info) == 0;
  errno = saved;
  const int writes = (flags & O_ACCMODE) != O_RDONLY;
  if ((!exists && (flags & O_CREAT)) || (exists && writes && (flags & O_TRUNC) && info.st_size > 0)) {
    count(exists ? "truncate" : "create", absolute, NULL);
  }
  return !exists && (flags & O_CREAT);
}

/* A new file's inode may be an old one's again. */
static int opened(int fd, int creates) {
  if (fd >= 0 && creates && atomic_load(&g_power)) {
    const int saved = errno;
    power_cut_created(fd);
    errno = saved;
  }
  return fd;
}

static int atMkdir(int dirfd, const char* path) {
  if (!atomic_load(&g_armed)) return 0;
  char absolute[PATH_MAX];
  if (!absolutePath(dirfd, path, absolute, sizeof absolute) || !below(absolute)) return 0;
  struct stat info;
  const int saved = errno;
  const int exists = stat(absolute, &info) == 0;
  errno = saved;
  if (!exists) count("mkdir", absolute, NULL);
  return !exists;
}

static int madeFolder(int result, int makes, int dirfd, const char* path) {
  if (result == 0 && makes && atomic_load(&g_power)) {
    const int saved = errno;
    power_cut_made_folder(dirfd, path);
    errno = saved;
  }
  return result;
}

static void atRemove(const char* kind, int dirfd, const char* path) {
  if (!atomic_load(&g_armed)) return;
  char absolute[PATH_MAX];
  if (!absolutePath(dirfd, path, absolute, sizeof absolute) || !below(absolute)) return;
  struct stat info;
  const int saved = errno;
  const int exists = lstat(absolute, &info) == 0;
  errno = saved;
  if (exists) count(kind, absolute, NULL);
}

static mode_t modeArgument(int flags, va_list arguments) {
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) return (mode_t)va_arg(arguments, int);
  return 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const int creates = atOpen(AT_FDCWD, path, flags);
  NEXT(open);
  return opened(real_open(path, flags, mode), creates);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const int creates = atOpen(AT_FDCWD, path, flags);
  NEXT(open64);
  return opened(real_open64(path, flags, mode), creates);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const int creates = atOpen(dirfd, path, flags);
  NEXT(openat);
  return opened(real_openat(dirfd, path, flags, mode), creates);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const int creates = atOpen(dirfd, path, flags);
  NEXT(openat64);
  return opened(real_openat64(dirfd, path, flags, mode), creates);
}

int creat(const char* path, mode_t mode) {
  const int creates = atOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC);
  NEXT(creat);
  return opened(real_creat(path, mode), creates);
}

int creat64(const char* path, mode_t mode) {
  const int creates = atOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC);
  NEXT(creat64);
  return opened(real_creat64(path, mode), creates);
}

ssize_t write(int fd, const void* buffer, size_t bytes) {
  atFd("write", fd, bytes);
  NEXT(write);
  return real_write(fd, buffer, bytes);
}

ssize_t pwrite(int fd, const void* buffer, size_t bytes, off_t offset) {
  atFd("write", fd, bytes);
  NEXT(pwrite);
  return real_pwrite(fd, buffer, bytes, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t bytes, off64_t offset) {
  atFd("write", fd, bytes);
  NEXT(pwrite64);
  return real_pwrite64(fd, buffer, bytes, offset);
}

static size_t vectorBytes(const struct iovec* vector, int count) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += vector[i].iov_len;
  return total;
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
  atFd("write", fd, vectorBytes(vector, count));
  NEXT(writev);
  return real_writev(fd, vector, count);
}

ssize_t pwritev(int fd, const struct iovec* vector, int count, off_t offset) {
  atFd("write", fd, vectorBytes(vector, count));
  NEXT(pwritev);
  return real_pwritev(fd, vector, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* vector, int count, off64_t offset) {
  atFd("write", fd, vectorBytes(vector, count));
  NEXT(pwritev64);
  return real_pwritev64(fd, vector, count, offset);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t bytes) {
  atFd("write", out, bytes);
  NEXT(sendfile);
  return real_sendfile(out, in, offset, bytes);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t bytes, unsigned int flags) {
  atFd("write", out, bytes);
  NEXT(copy_file_range);
  return real_copy_file_range(in, inOffset, out, outOffset, bytes, flags);
}

int ftruncate(int fd, off_t length) {
  atFd("ftruncate", fd, 1);
  NEXT(ftruncate);
  return real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  atFd("ftruncate", fd, 1);
  NEXT(ftruncate64);
  return real_ftruncate64(fd, length);
}

int truncate(const char* path, off_t length) {
  atPath("truncate", AT_FDCWD, path);
  NEXT(truncate);
  return real_truncate(path, length);
}

int truncate64(const char* path, off64_t length) {
  atPath("truncate", AT_FDCWD, path);
  NEXT(truncate64);
  return real_truncate64(path, length);
}

int rename(const char* from, const char* to) {
  atTwoPaths("rename", AT_FDCWD, from, AT_FDCWD, to);
  NEXT(rename);
  return real_rename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  atTwoPaths("rename", fromDir, from, toDir, to);
  NEXT(renameat);
  return real_renameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  atTwoPaths("rename", fromDir, from, toDir, to);
  NEXT(renameat2);
  return real_renameat2(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  atTwoPaths("link", AT_FDCWD, from, AT_FDCWD, to);
  NEXT(link);
  return real_link(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  atTwoPaths("link", fromDir, from, toDir, to);
  NEXT(linkat);
  return real_linkat(fromDir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path) {
  atPath("symlink", AT_FDCWD, path);
  NEXT(symlink);
  return real_symlink(target, path);
}

int symlinkat(const char* target, int dirfd, const char* path) {
  atPath("symlink", dirfd, path);
  NEXT(symlinkat);
  return real_symlinkat(target, dirfd, path);
}

int unlink(const char* path) {
  atRemove("unlink", AT_FDCWD, path);
  NEXT(unlink);
  return real_unlink(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  atRemove((flags & AT_REMOVEDIR) ? "rmdir" : "unlink", dirfd, path);
  NEXT(unlinkat);
  return real_unlinkat(dirfd, path, flags);
}

int rmdir(const char* path) {
  atRemove("rmdir", AT_FDCWD, path);
  NEXT(rmdir);
  return real_rmdir(path);
}

int mkdir(const char* path, mode_t mode) {
  const int makes = atMkdir(AT_FDCWD, path);
  NEXT(mkdir);
  return madeFolder(real_mkdir(path, mode), makes, AT_FDCWD, path);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
  const int makes = atMkdir(dirfd, path);
  NEXT(mkdirat);
  return madeFolder(real_mkdirat(dirfd, path, mode), makes, dirfd, path);
}

/* A killed process leaves the page cache behind, so a flush changes nothing
 * that a kill could show; skipping it keeps the many runs short. In
 * power-cut mode the model keeps what the flush would have put on the disk. */
static int isLog(const char* path) {
  const size_t length = strlen(path);
  return length > 4 && strcmp(path + length - 4, "-wal") == 0;
}

static void flushing(int fd) {
  if (!atomic_load(&g_power)) return;
  char path[PATH_MAX];
  const int saved = errno;
  if (fdPath(fd, path, sizeof path) && below(path)) {
    /* A log flushed by a thread of its own lands late: whatever is called
     * saved without waiting for it is claimed before it. */
    if (isLog(path) && gettid() != getpid()) {
      const struct timespec late = {0, 40 * 1000 * 1000};
      nanosleep(&late, NULL);
    }
    power_cut_flushing(fd);
  }
  errno = saved;
}

int fsync(int fd) {
  flushing(fd);
  return 0;
}

int fdatasync(int fd) {
  flushing(fd);
  return 0;
}

int syncfs(int fd) {
  (void)fd;
  if (atomic_load(&g_power)) power_cut_flushing_everything();
  return 0;
}

void sync(void) {
  if (atomic_load(&g_power)) power_cut_flushing_everything();
}
