/*
 * Wraps POSIX file calls so that their failures surface as FileSystemExceptions built from errno.
 * Whole-file reads and writes open through openRegular, which refuses anything but a regular file,
 * and the helpers that take over a descriptor close it before raising a failed call. Copies by
 * path and by descriptor meet in copyOpenFiles, while tree copies and removals recurse over
 * listDirectEntries. Durable operations flush content first and then the folders whose entries
 * changed, so a name on the disk does not precede its bytes.
 */
#include "core/platform/file_system.h"

#include "core/platform/file_copy.h"

#include "core/errors.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

std::vector<DirectEntry> listDirectEntries(const QString& folder) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot list directory"), folder);
  std::vector<DirectEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    DirectEntry item{name, folder + QLatin1Char('/') + name, DirectEntry::Kind::other};
    // The kind usually comes with the listing; only file systems that do not
    // report it cost a stat per entry.
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      // lstat keeps a link as `other`, just as a listing that reports DT_LNK does. An entry whose
      // status cannot be read also stays `other`.
      if (::lstat(QFile::encodeName(item.path).constData(), &info) == 0) {
        type = S_ISDIR(info.st_mode) ? DT_DIR : (S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN);
      }
    }
    if (type == DT_DIR) item.kind = DirectEntry::Kind::folder;
    if (type == DT_REG) item.kind = DirectEntry::Kind::file;
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  return entries;
}

}  // namespace zelk

namespace zelk::fs {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The default `error` is read at the call, so a caller that closes a descriptor first must save
// errno and pass it: close may overwrite it.
[[noreturn]] void fail(const char* operation, const QString& path, int error = errno) {
  throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
}

bool lstatPath(const QString& path, struct stat& info) { return ::lstat(native(path).constData(), &info) == 0; }

// Opens without blocking, so that a FIFO in the file's place returns at once
// and can be refused; `info` is the opened file's status.
int openRegular(const QString& path, int flags, struct stat& info) {
  // The mode matters only with O_CREAT, and the umask narrows it. A FIFO opened for reading gets
  // as far as the type check below; one opened for writing without a reader fails here with ENXIO.
  const int fd = ::open(native(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) fail("Cannot open file", path);
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail("Cannot read file status", path, error);
  }
  // The type comes from the descriptor, not the path, so it describes the opened file even if the
  // name has since passed to another.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw UnusableFileException(QStringLiteral("Not a regular file"), path);
  }
  return fd;
}

// Writes every byte; closes `fd` before raising a failure.
void writeAll(int fd, const QByteArray& data, const QString& path) {
  qsizetype written = 0;
  while (written < data.size()) {
    // write may take fewer bytes than asked: if 4 of 10 go out, `written` becomes 4 and the next
    // call passes the remaining 6.
    const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      fail("Cannot write file", path, error);
    }
    written += n;
  }
}

// Copies the bytes; `chunk` sees each block as it is written. With `flush`
// the copy is on the disk when this returns; without, its writeback is
// started so that one later flush of the whole copy has little left to do.
void copyOpenFiles(int in, int out, const QString& source, const QString& destination, const struct stat& info,
                   bool flush, const ChunkObserver& chunk = {}) {
  // Without an observer the kernel copies the bytes, as cp does; the rest
  // of a file it cannot copy, or whose end it reports early, goes on through
  // the buffer, whose read also confirms the end.
#ifdef __linux__
  while (!chunk && S_ISREG(info.st_mode)) {
    // Null offsets make the call advance both descriptors' own positions, so the buffer loop below
    // resumes exactly where the kernel stopped. Each call asks for at most 1 GiB.
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    if (n < 0 && !kernelCannotCopy(errno)) {
      const int error = errno;
      ::close(in);
      ::close(out);
      fail("Cannot copy file", destination, error);
    }
    break;
  }
#endif
  // Large reads for large files; a package holds many small ones too.
  const size_t kChunk = static_cast<size_t>(std::clamp<off_t>(info.st_size, 64 << 10, 1 << 20));
  // The block follows the file's size within 64 KiB and 1 MiB: a 10 KiB file gets 64 KiB, one of
  // 300 KiB gets 300 KiB, and one of 50 MiB gets 1 MiB.
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (;;) {
    ssize_t n = ::read(in, buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(in);
      ::close(out);
      fail("Cannot read file", source, error);
    }
    if (n == 0) break;
    ssize_t written = 0;
    while (written < n) {
      const ssize_t w = ::write(out, buffer.get() + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        const int error = errno;
        ::close(in);
        ::close(out);
        fail("Cannot write file", destination, error);
      }
      written += w;
    }
    // Runs once the whole block is written. The next read reuses the buffer, so an observer must
    // use or copy the bytes before it returns.
    if (chunk) chunk(buffer.get(), static_cast<size_t>(n));
  }
  ::close(in);
  // sync_file_range neither waits for the blocks nor writes metadata, so durability still rests on
  // the caller's later flush.
  if (!flush) {
#ifdef __linux__
    ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    // close can report a late write error. Linux has released the descriptor by then, so it must
    // not be closed again.
    if (::close(out) != 0) fail("Cannot close file", destination);
    return;
  }
  // The copy may be published by a rename or outlive its source: its bytes
  // reach the disk before the caller goes on.
  if (::fsync(out) != 0) {
    const int error = errno;
    ::close(out);
    fail("Cannot flush file", destination, error);
  }
  if (::close(out) != 0) fail("Cannot close file", destination);
}

// Closes `in` whatever happens.
void copyIntoPath(int in, const struct stat& opened, mode_t mode, const QString& source, const QString& destination,
                  bool flush, const ChunkObserver& chunk) {
  // The mask drops the set-user-ID, set-group-ID and sticky bits. The mode applies only to a new
  // file; an existing destination is truncated and keeps its own.
  const int out = ::open(native(destination).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 0777);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    fail("Cannot create file", destination, error);
  }
  copyOpenFiles(in, out, source, destination, opened, flush, chunk);
}

// `info` supplies only the permission bits. The size and type that steer the copy come from the
// descriptor opened here, so they fit the file actually read.
void copyFileContents(const QString& source, const QString& destination, const struct stat& info, bool flush,
                      const ChunkObserver& chunk = {}) {
  struct stat opened {};
  const int in = openRegular(source, O_RDONLY, opened);
  copyIntoPath(in, opened, info.st_mode, source, destination, flush, chunk);
}

// Copies one entry and, for a folder, calls itself for each child. `treeRoot` stays the same
// throughout the recursion, so links at any depth are measured against the whole tree.
void copyEntry(const QString& treeRoot, const QString& source, const QString& destination) {
  struct stat info {};
  if (!lstatPath(source, info)) fail("Cannot read entry", source);
  if (S_ISLNK(info.st_mode)) {
    // copyRecursive passed the root through the same canonicalize, so both sides of the comparison
    // have the same form.
    const QString target = paths::canonicalize(source);
    if (!paths::isWithin(treeRoot, target) && target != treeRoot) {
      throw FileSystemException(FileSystemErrorKind::AccessDenied,
                                QStringLiteral("Symbolic link leads out of the copied tree"), source,
                                QString());
    }
    // Replaces the link's status with its target's, so the branches below copy the folder or file
    // it leads to and the copy holds content instead of a link.
    if (::stat(native(source).constData(), &info) != 0) fail("Cannot follow link", source);
  }
  if (S_ISDIR(info.st_mode)) {
    // An existing folder is merged into. EEXIST also lets a plain file through, but then the
    // O_DIRECTORY open in syncDirectory fails at the latest.
    if (::mkdir(native(destination).constData(), 0755) != 0 && errno != EEXIST) fail("Cannot create directory", destination);
    for (const DirectEntry& entry : listDirectEntries(source)) {
      copyEntry(treeRoot, entry.path, destination + QLatin1Char('/') + entry.name);
    }
    // Comes after the children, so that one flush covers the names just created in this folder.
    syncDirectory(destination);
  } else if (S_ISREG(info.st_mode)) {
    copyFileContents(source, destination, info, true);
  }
  // Sockets, pipes and devices are not project content; they are skipped.
}

}  // namespace

// EXDEV, for example, means two file systems and ENOSYS a kernel without the call. Errors such as
// ENOSPC or EIO give false and stop the copy, since reading and writing would not cure them.
bool kernelCannotCopy(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

UnusableFileException::UnusableFileException(QString reason, QString path)
    : FileSystemException(FileSystemErrorKind::Other, std::move(reason), std::move(path), QString()) {}

// Links are not followed, so a broken link exists. A status that cannot be read for any reason
// counts as absent.
bool exists(const QString& path) {
  struct stat info {};
  return lstatPath(path, info);
}

// Follows links, so a link to a folder counts, while a broken one does not.
bool isDirectory(const QString& path) {
  struct stat info {};
  return ::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRealDirectory(const QString& path) {
  struct stat info {};
  return lstatPath(path, info) && S_ISDIR(info.st_mode);
}

bool isRegularFile(const QString& path) {
  struct stat info {};
  return lstatPath(path, info) && S_ISREG(info.st_mode);
}

QByteArray readOpenedFile(int fd, qint64 size, const QString& path, qint64 maxBytes) {
  const auto tooLarge = [&] {
    ::close(fd);
    throw UnusableFileException(QStringLiteral("File is larger than %1 bytes").arg(maxBytes), path);
  };
  // A negative bound means none. A file of exactly `maxBytes` bytes is accepted.
  if (maxBytes >= 0 && size > maxBytes) tooLarge();
  QByteArray data;
  // The size only reserves memory; the loop reads to the actual end, whether the file grew or
  // shrank meanwhile.
  data.reserve(static_cast<qsizetype>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      fail("Cannot read file", path, error);
    }
    if (n == 0) break;
    data.append(buffer, n);
    // The file may grow while it is read.
    if (maxBytes >= 0 && data.size() > maxBytes) tooLarge();
  }
  ::close(fd);
  return data;
}

QByteArray readFile(const QString& path, qint64 maxBytes) {
  struct stat info {};
  const int fd = openRegular(path, O_RDONLY, info);
  return readOpenedFile(fd, info.st_size, path, maxBytes);
}

// Writing in place keeps the inode with its permissions and hard links, but a failure midway
// leaves the file short. Where the old content must survive a failure, replaceFileAtomically is
// the one to use.
void overwriteRegularFile(const QString& path, const QByteArray& data) {
  struct stat info {};
  const int fd = openRegular(path, O_WRONLY | O_CREAT, info);
  // Truncates only after openRegular has accepted the file, through the same descriptor.
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    fail("Cannot truncate file", path, error);
  }
  writeAll(fd, data, path);
  if (::close(fd) != 0) fail("Cannot close file", path);
}

void writeFileSynced(const QString& path, const QByteArray& data) {
  struct stat info {};
  const int fd = openRegular(path, O_WRONLY | O_CREAT | O_TRUNC, info);
  writeSyncedAndClose(fd, data, path);
}

void writeAndClose(int fd, const QByteArray& data, const QString& path) {
  writeAll(fd, data, path);
  if (::close(fd) != 0) fail("Cannot close file", path);
}

void writeSyncedAndClose(int fd, const QByteArray& data, const QString& path) {
  writeAll(fd, data, path);
  // The flush needs the open descriptor, so it precedes the close.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    fail("Cannot flush file", path, error);
  }
  if (::close(fd) != 0) fail("Cannot close file", path);
}

namespace {

// Opens `path` read-only with `flags` and flushes it.
void syncByName(const QString& path, int flags, const char* openFailure, const char* flushFailure) {
  // fsync works on the file, not on one descriptor's writes, so reopening it read-only still
  // flushes what an earlier descriptor wrote.
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) fail(openFailure, path);
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    fail(flushFailure, path, error);
  }
  ::close(fd);
}

}  // namespace

void syncDirectory(const QString& path) {
  syncByName(path, O_DIRECTORY, "Cannot open directory", "Cannot flush directory");
}

void renamePath(const QString& from, const QString& to) {
  // rename replaces an existing file at `to` in one step, but only within one file system; across
  // two it fails with EXDEV.
  if (::rename(native(from).constData(), native(to).constData()) != 0) {
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot rename to '") + to + QLatin1Char('\''), from);
  }
}

// Moving /a/x to /b/x flushes /b, then /a; a rename inside /a flushes /a once. The folders are
// taken from the path text, so `from` need not exist any more.
void syncRenamed(const QString& from, const QString& to, const std::function<void(const QString&)>& flushFolder) {
  const QString reached = QFileInfo(to).absolutePath();
  const QString left = QFileInfo(from).absolutePath();
  flushFolder(reached);
  if (left != reached) flushFolder(left);
}

// A flush failure is raised after the rename has taken effect, so the caller may find the entry
// already at `to`.
void renameDurably(const QString& from, const QString& to) {
  renamePath(from, to);
  syncRenamed(from, to);
}

// A broken link counts as present and is itself renamed. The time stamp keeps successive set-aside
// files apart, as rename would replace one of the same name. Nothing is flushed here.
QString setAside(const QString& path) {
  if (!exists(path)) return {};
  const auto stamp = SystemClock::instance().now().microsecondsSinceEpoch();
  const QString aside = path + QStringLiteral(".unreadable-") + QString::number(stamp);
  renamePath(path, aside);
  return aside;
}

void createDirectories(const QString& path) {
  // Its name reaches the disk before anything is written into it.
  for (const QString& parent : createDirectoriesUnflushed(path)) syncDirectory(parent);
}

// With only /a present, /a/b/c first makes /a/b and records /a, then makes c and records /a/b,
// giving [/a, /a/b].
QStringList createDirectoriesUnflushed(const QString& path) {
  if (isDirectory(path)) return {};
  const QString parent = QFileInfo(path).absolutePath();
  QStringList changed;
  // The root is its own parent, which ends the recursion.
  if (parent != path && !isDirectory(parent)) changed = createDirectoriesUnflushed(parent);
  if (::mkdir(native(path).constData(), 0755) != 0) {
    const int error = errno;
    // Something that is not a folder (a file, a broken link) may hold the
    // name: the caller must not take it for a folder.
    if (error != EEXIST || !isDirectory(path)) fail("Cannot create directory", path, error);
    // Someone else created the folder after the check above, so its parent is not listed as
    // changed by this call.
    return changed;
  }
  if (parent != path) changed << parent;
  return changed;
}

void syncWritten(const QString& file, const QStringList& changedFolders) {
  // Never a link followed, nor a pipe waited on, that took the file's place.
  syncByName(file, O_NOFOLLOW | O_NONBLOCK, "Cannot open file", "Cannot flush file");
  // For /a/b/f written into a new /a/b, the order is f, /a/b, then /a: content first, then the
  // names leading to it from the inside out.
  syncDirectory(QFileInfo(file).absolutePath());
  for (const QString& folder : changedFolders) syncDirectory(folder);
}

// A missing path is an error here, unlike in removeRecursive, and a folder is refused. A link is
// removed, not its target.
void removeFile(const QString& path) {
  if (::unlink(native(path).constData()) != 0) fail("Cannot delete file", path);
}

void copyFileSynced(const QString& source, const QString& destination) {
  struct stat info {};
  // stat follows a link, so the copy takes its permission bits from the target.
  if (::stat(native(source).constData(), &info) != 0) fail("Cannot read entry", source);
  copyFileContents(source, destination, info, true);
}

void copyFileUnflushed(const QString& source, const QString& destination, const ChunkObserver& chunk) {
  struct stat info {};
  if (::stat(native(source).constData(), &info) != 0) fail("Cannot read entry", source);
  copyFileContents(source, destination, info, false, chunk);
}

int openRegularForReading(const QString& path, struct stat& info) { return openRegular(path, O_RDONLY, info); }

void copyOpenFileSynced(int in, int out, const QString& source, const QString& destination,
                        const struct stat& info) {
  copyOpenFiles(in, out, source, destination, info, true);
}

void copyOpenFileUnflushed(int in, const struct stat& info, const QString& source, const QString& destination,
                           const ChunkObserver& chunk) {
  copyIntoPath(in, info, info.st_mode, source, destination, false, chunk);
}

void copyRecursive(const QString& source, const QString& destination) {
  copyEntry(paths::canonicalize(source), source, destination);
  // copyEntry flushes what lies inside the copy, but the top entry's own name lives in the parent
  // folder.
  syncDirectory(QFileInfo(destination).absolutePath());
}

void removeRecursive(const QString& path) {
  struct stat info {};
  if (!lstatPath(path, info)) {
    if (errno == ENOENT) return;
    fail("Cannot read entry", path);
  }
  if (S_ISDIR(info.st_mode)) {
    for (const DirectEntry& entry : listDirectEntries(path)) {
      // A link to a folder has kind `other` and so goes to unlink, which keeps the recursion
      // inside the tree. An entry that vanished since the listing is accepted.
      if (entry.kind == DirectEntry::Kind::folder) {
        removeRecursive(entry.path);
      } else if (::unlink(native(entry.path).constData()) != 0 && errno != ENOENT) {
        fail("Cannot delete file", entry.path);
      }
    }
    // rmdir takes only an empty folder, so the children go first; an entry added since the listing
    // makes it fail.
    if (::rmdir(native(path).constData()) != 0) fail("Cannot delete directory", path);
  } else if (::unlink(native(path).constData()) != 0 && errno != ENOENT) {
    fail("Cannot delete file", path);
  }
}

void removeFileQuietly(const QString& path) {
  try {
    removeFile(path);
  } catch (const std::exception&) {
  }
}

// The removal stops at its first failure, so part of the tree may remain without the caller being
// told.
void removeRecursiveQuietly(const QString& path) {
  try {
    removeRecursive(path);
  } catch (const std::exception&) {
  }
}

}  // namespace zelk::fs
