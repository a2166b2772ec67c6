#include "core/platform/package_files.h"

#include "core/errors.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelk::fs {

namespace {

// Closes the descriptor it holds.
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(int fd) : m_fd(fd) {}
  OpenFolder(OpenFolder&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  OpenFolder& operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
      reset();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() { reset(); }

  int fd() const { return m_fd; }
  bool open() const { return m_fd >= 0; }
  int release() { return std::exchange(m_fd, -1); }

 private:
  void reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  int m_fd = -1;
};

[[noreturn]] void failOn(const char* operation, const QString& path, int error = errno) {
  throw FileSystemException::fromErrno(error, QString::fromLatin1(operation), path);
}

[[noreturn]] void linkInTheWay(const QString& path) {
  throw FileSystemException(FileSystemErrorKind::AccessDenied,
                            QStringLiteral("Refused to follow a symbolic link inside the project"), path, QString());
}

QByteArray nativeName(const QString& name) { return QFile::encodeName(name); }

// The names in an open folder, without "." and "..". fdopendir takes the
// descriptor it is given, so it lists a duplicate and leaves `folderFd` open.
std::vector<QString> namesIn(int folderFd, const QString& shown) {
  const int listed = ::dup(folderFd);
  if (listed < 0) failOn("Cannot list directory", shown);
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    const int error = errno;
    ::close(listed);
    failOn("Cannot list directory", shown, error);
  }
  std::vector<QString> names;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name != QLatin1String(".") && name != QLatin1String("..")) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// `path` below `root`, one name per folder. A root kept behind a link may be
// named either way: as given, or with its links resolved (as some callers
// hold paths), and both lead to the same folder.
QStringList partsBelow(const QString& root, const QString& path) {
  const QString target = paths::absolute(path);
  const auto below = [&target](const QString& base) -> std::optional<QStringList> {
    if (target == base) return QStringList();
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!target.startsWith(prefix)) return std::nullopt;
    return target.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  };
  if (auto parts = below(paths::absolute(root))) return *parts;
  if (auto parts = below(paths::canonicalize(root))) return *parts;
  throw PathEscapeException(QStringLiteral("Path leaves its package: ") + path);
}

bool isLinkAt(int parent, const QByteArray& name) {
  struct stat info {};
  return ::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Opens folder `name` inside `parent` without following a link; creates it
// when asked, its name flushed in `parent` unless the caller flushes the
// whole tree it fills. Not open when it is missing and not to be created.
OpenFolder openStep(int parent, const QString& name, const QString& shown, bool create, bool flushNew = true,
                    bool* made = nullptr) {
  const QByteArray bytes = nativeName(name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::openat(parent, bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return OpenFolder(fd);
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
      if (isLinkAt(parent, bytes)) linkInTheWay(shown);
      failOn("Not a folder", shown, ENOTDIR);
    }
    if (error != ENOENT) failOn("Cannot open directory", shown, error);
    if (!create) return {};
    if (::mkdirat(parent, bytes.constData(), 0755) == 0) {
      if (made != nullptr) *made = true;
      if (!flushNew) continue;
      // The new folder's name reaches the disk before anything is written
      // into it: a file system without ordered metadata may otherwise keep
      // a flushed file and lose the folder that names it.
      if (::fsync(parent) != 0) failOn("Cannot flush directory", paths::dirName(shown));
    } else if (errno != EEXIST) {
      failOn("Cannot create directory", shown);
    }
  }
  failOn("Cannot open directory", shown, ENOENT);
}

// The root as it is, links and all. A missing root is made when the change
// creates; otherwise it is not open.
OpenFolder openRoot(const QString& root, bool create) {
  int fd = ::open(nativeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    if (!create) return {};
    createDirectories(root);
    fd = ::open(nativeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) failOn("Cannot open directory", root);
  return OpenFolder(fd);
}

// The folder holding the last of `parts` (the first `depth` of them walked).
// Not open when a folder on the way is missing and not to be created.
OpenFolder walkDown(const QString& root, const QStringList& parts, qsizetype depth, bool create,
                    bool flushNew = true) {
  OpenFolder folder = openRoot(root, create);
  if (!folder.open()) return folder;
  QString shown = paths::absolute(root);
  for (qsizetype i = 0; i < depth; ++i) {
    shown += QLatin1Char('/') + parts[i];
    folder = openStep(folder.fd(), parts[i], shown, create, flushNew);
    if (!folder.open()) return folder;
  }
  return folder;
}

struct PlaceInside {
  OpenFolder parent;  // not open when missing
  QString name;   // empty for the root itself
};

PlaceInside placeOf(const QString& root, const QString& path, bool create) {
  const QStringList parts = partsBelow(root, path);
  if (parts.isEmpty()) return {openRoot(root, create), QString()};
  return {walkDown(root, parts, parts.size() - 1, create), parts.last()};
}

// What removeEntry takes away.
enum class Removal {
  // Everything, links as themselves.
  everything,
  // Only folders that hold nothing but such folders: anything else met
  // (a file, a link) stays, and so do the folders above it.
  emptyFolders,
};

// Removes `name` inside `parent`: a folder with everything in it, anything
// else (a link included) as the entry itself; or, for emptyFolders, only
// what holds nothing but empty folders. It goes down and back up the tree
// with two folders open at most and a level of its own, not a call, per
// folder, as a tree may be deeper than descriptors may be held at once or
// the stack can hold calls. Each way up is through "..", checked to be the
// folder it came down from. `lastName`, directly inside the top folder, is
// removed just before that folder. Answers whether `name` went.
bool removeEntry(int parent, const QString& name, const QString& shown, const QByteArray& lastName = {},
                 Removal removal = Removal::everything) {
  const bool everything = removal == Removal::everything;
  const QByteArray top = nativeName(name);
  struct stat info {};
  if (::fstatat(parent, top.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || !everything) return false;
    failOn("Cannot read entry", shown);
  }
  if (!S_ISDIR(info.st_mode)) {
    if (!everything) return false;
    if (::unlinkat(parent, top.constData(), 0) != 0) {
      if (errno == ENOENT) return false;
      failOn("Cannot delete file", shown);
    }
    return true;
  }
  struct Level {
    QByteArray name;
    dev_t device;
    ino_t inode;
    std::vector<QByteArray> folders;  // still to go
    bool emptied;  // nothing met so far that is to stay
  };
  std::vector<Level> levels;
  QString here = shown;
  OpenFolder current;
  // Opens folder `entry` below `from`; a link or file found in its place is
  // removed as itself, or kept (and keeps the folders above it). Not open
  // when nothing is left to go into.
  const auto openBelow = [&here, &levels, everything](int from, const QByteArray& entry) {
    const int fd = ::openat(from, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return OpenFolder(fd);
    const int error = errno;
    if (error == ENOENT) return OpenFolder();
    if (error != ELOOP && error != ENOTDIR) failOn("Cannot open directory", here, error);
    if (!everything) {
      if (!levels.empty()) levels.back().emptied = false;
      return OpenFolder();
    }
    if (::unlinkat(from, entry.constData(), 0) != 0 && errno != ENOENT) failOn("Cannot delete file", here);
    return OpenFolder();
  };
  // Takes the files of the folder just opened and notes its folders.
  const auto enter = [&](const QByteArray& entry) {
    struct stat self {};
    if (::fstat(current.fd(), &self) != 0) failOn("Cannot read entry", here);
    Level level{entry, self.st_dev, self.st_ino, {}, true};
    for (const QString& child : namesIn(current.fd(), here)) {
      const QByteArray bytes = nativeName(child);
      if (levels.empty() && !lastName.isEmpty() && bytes == lastName) continue;
      struct stat childInfo {};
      if (::fstatat(current.fd(), bytes.constData(), &childInfo, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        failOn("Cannot read entry", here + QLatin1Char('/') + child);
      }
      if (S_ISDIR(childInfo.st_mode)) {
        level.folders.push_back(bytes);
      } else if (!everything) {
        level.emptied = false;
      } else if (::unlinkat(current.fd(), bytes.constData(), 0) != 0 && errno != ENOENT) {
        failOn("Cannot delete file", here + QLatin1Char('/') + child);
      }
    }
    levels.push_back(std::move(level));
  };
  // Removes the emptied folder `done` from `from`; answers whether it went.
  // Something that arrived meanwhile keeps it, for emptyFolders.
  const auto removeFolder = [&here, everything](int from, const QByteArray& done) {
    if (::unlinkat(from, done.constData(), AT_REMOVEDIR) == 0) return true;
    const int error = errno;
    if (error == ENOENT) return everything;
    if (!everything && (error == ENOTEMPTY || error == EEXIST || error == ENOTDIR)) return false;
    failOn("Cannot delete directory", here, error);
  };
  current = openBelow(parent, top);
  if (!current.open()) return false;
  enter(top);
  while (!levels.empty()) {
    if (!levels.back().folders.empty()) {
      const QByteArray child = std::move(levels.back().folders.back());
      levels.back().folders.pop_back();
      here += QLatin1Char('/') + QFile::decodeName(child);
      OpenFolder next = openBelow(current.fd(), child);
      if (!next.open()) {
        here.chop(QFile::decodeName(child).size() + 1);
        continue;
      }
      current = std::move(next);
      enter(child);
      continue;
    }
    const QByteArray done = levels.back().name;
    const bool emptied = levels.back().emptied;
    levels.pop_back();
    if (levels.empty()) {
      if (!emptied) return false;
      if (!lastName.isEmpty() && ::unlinkat(current.fd(), lastName.constData(), 0) != 0 && errno != ENOENT) {
        failOn("Cannot delete file", here + QLatin1Char('/') + QFile::decodeName(lastName));
      }
      current = OpenFolder();
      return removeFolder(parent, done);
    }
    OpenFolder up(::openat(current.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat upInfo {};
    if (!up.open() || ::fstat(up.fd(), &upInfo) != 0) failOn("Cannot open directory", here);
    // Moved elsewhere meanwhile: its new place is not ours to change.
    if (upInfo.st_dev != levels.back().device || upInfo.st_ino != levels.back().inode) {
      failOn("Cannot delete directory", here, EBUSY);
    }
    current = std::move(up);
    if (!emptied || !removeFolder(current.fd(), done)) levels.back().emptied = false;
    here.chop(QFile::decodeName(done).size() + 1);
  }
  return true;
}

// Whether a regular file stands at `name`; a link there is refused
// (AccessDenied), and so is anything else that is not a regular file: a pipe
// or a device would hold whoever opens it.
bool regularFileAt(int parent, const QByteArray& name, const QString& shown) {
  struct stat info {};
  if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    failOn("Cannot read entry", shown);
  }
  if (S_ISLNK(info.st_mode)) linkInTheWay(shown);
  if (!S_ISREG(info.st_mode)) throw UnusableFileException(QStringLiteral("Not a regular file"), shown);
  return true;
}

// The name of `path` in its open folder reaches the disk.
void flushFolderAt(int parent, const QString& path) {
  if (::fsync(parent) != 0) failOn("Cannot flush directory", paths::dirName(paths::absolute(path)));
}

// Makes `name` in `parent` a new file that `fill` writes: a file already
// there is unlinked and the name created afresh (O_EXCL), so a file is
// replaced, never written into, and a hard link to a file elsewhere carries
// nothing out; a link, a folder or anything that is not a regular file in
// its place is refused at once. No name beside it is made, so a kill leaves
// nothing a later start would have to sweep. `fill` is handed the new
// file's descriptor and must close it.
void publishNewFile(int parent, const QString& name, const QString& shown, mode_t mode,
                    const std::function<void(int fd, const QString& shown)>& fill) {
  const QByteArray target = nativeName(name);
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    if (regularFileAt(parent, target, shown) && ::unlinkat(parent, target.constData(), 0) != 0 && errno != ENOENT) {
      failOn("Cannot delete file", shown);
    }
    fd = ::openat(parent, target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Made again by someone else meanwhile: judged once more.
    if (fd < 0 && (errno != EEXIST || attempt == 8)) failOn("Cannot create file", shown);
  }
  try {
    fill(fd, shown);
  } catch (...) {
    ::unlinkat(parent, target.constData(), 0);
    throw;
  }
}

}  // namespace

bool isFolderInside(const QString& root, const QString& path) {
  try {
    const QStringList parts = partsBelow(root, path);
    return walkDown(root, parts, parts.size(), false).open();
  } catch (const FileSystemException&) {
    return false;
  }
}

void refuseLinksOnTheWay(const QString& root, const QString& path) {
  PlaceInside place = placeOf(root, path, false);
  if (place.parent.open() && !place.name.isEmpty() && isLinkAt(place.parent.fd(), nativeName(place.name))) {
    linkInTheWay(paths::absolute(path));
  }
}

void createFoldersInside(const QString& root, const QString& folder) {
  const QStringList parts = partsBelow(root, folder);
  walkDown(root, parts, parts.size(), true);
}

QStringList createFoldersInsideUnflushed(const QString& root, const QString& folder) {
  const QStringList parts = partsBelow(root, folder);
  QStringList changed;
  QString shown = paths::absolute(root);
  // A missing root is made with its own flushes, as the package's root
  // comes from the app, not from this step.
  OpenFolder current = openRoot(root, true);
  for (const QString& part : parts) {
    const QString parent = shown;
    shown += QLatin1Char('/') + part;
    bool made = false;
    current = openStep(current.fd(), part, shown, true, false, &made);
    if (made) changed << parent;
  }
  return changed;
}

void flushFoldersInside(const QString& root, const QStringList& folders) {
  for (const QString& folder : folders) {
    const QStringList parts = partsBelow(root, folder);
    const OpenFolder open = walkDown(root, parts, parts.size(), false);
    // Gone since it was made (its asset deleted again): nothing to keep.
    if (!open.open()) continue;
    if (::fsync(open.fd()) != 0) failOn("Cannot flush directory", paths::absolute(folder));
  }
}

void flushFoldersOnTheWay(const QString& root, const QString& folder) {
  const QStringList parts = partsBelow(root, folder);
  OpenFolder current = openRoot(root, false);
  if (!current.open()) failOn("Cannot open directory", root, ENOENT);
  QString shown = paths::absolute(root);
  for (qsizetype i = 0;; ++i) {
    if (::fsync(current.fd()) != 0) failOn("Cannot flush directory", shown);
    if (i + 1 >= parts.size()) return;
    shown += QLatin1Char('/') + parts[i];
    current = openStep(current.fd(), parts[i], shown, false);
    if (!current.open()) failOn("Cannot open directory", shown, ENOENT);
  }
}

bool removeFileInside(const QString& root, const QString& path) {
  PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open()) return false;
  if (place.name.isEmpty()) failOn("Cannot delete file", path, EISDIR);
  if (::unlinkat(place.parent.fd(), nativeName(place.name).constData(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  failOn("Cannot delete file", paths::absolute(path));
}

void removeFileInsideQuietly(const QString& root, const QString& path) {
  try {
    removeFileInside(root, path);
  } catch (const std::exception&) {
  }
}

void removeTreeInside(const QString& root, const QString& path) {
  PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open()) return;
  if (place.name.isEmpty()) throw ArgumentError(QStringLiteral("Refused to remove the package itself: ") + path);
  removeEntry(place.parent.fd(), place.name, paths::absolute(path));
}

void removeTreeInsideQuietly(const QString& root, const QString& path) {
  try {
    removeTreeInside(root, path);
  } catch (const std::exception&) {
  }
}

void renameInside(const QString& root, const QString& from, const QString& to) {
  PlaceInside source = placeOf(root, from, false);
  PlaceInside target = placeOf(root, to, false);
  if (!source.parent.open()) failOn("Cannot rename", from, ENOENT);
  if (!target.parent.open()) failOn("Cannot rename", to, ENOENT);
  if (source.name.isEmpty() || target.name.isEmpty()) {
    throw ArgumentError(QStringLiteral("Refused to rename the package itself: ") + from);
  }
  if (::renameat(source.parent.fd(), nativeName(source.name).constData(), target.parent.fd(),
                 nativeName(target.name).constData()) != 0) {
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot rename to '") + to + QLatin1Char('\''), from);
  }
}

namespace {

void writeNewFileInside(const QString& root, const QString& path, const QByteArray& data, bool flushName,
                        bool flushBytes = true) {
  PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open()) failOn("Cannot open file", path, ENOENT);
  if (place.name.isEmpty()) failOn("Cannot open file", path, EISDIR);
  publishNewFile(place.parent.fd(), place.name, paths::absolute(path), 0644, [&](int fd, const QString& shown) {
    if (flushBytes) {
      fs::writeSyncedAndClose(fd, data, shown);
    } else {
      fs::writeAndClose(fd, data, shown);
    }
  });
  if (flushName) flushFolderAt(place.parent.fd(), path);
}

}  // namespace

void writeFileInside(const QString& root, const QString& path, const QByteArray& data) {
  writeNewFileInside(root, path, data, true);
}

void writeTemporaryFileInside(const QString& root, const QString& path, const QByteArray& data) {
  writeNewFileInside(root, path, data, false);
}

void writeUnflushedFileInside(const QString& root, const QString& path, const QByteArray& data) {
  writeNewFileInside(root, path, data, false, false);
}

void flushFileInside(const QString& root, const QString& path) {
  PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open()) failOn("Cannot open file", path, ENOENT);
  if (place.name.isEmpty()) failOn("Cannot open file", path, EISDIR);
  const int fd = ::openat(place.parent.fd(), nativeName(place.name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failOn("Cannot open file", path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw fs::UnusableFileException(QStringLiteral("Not a regular file"), path);
  }
  const int flushed = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (flushed != 0) failOn("Cannot flush file", path, flushed);
}

int createFileInside(const QString& root, const QString& path, int mode) {
  PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open()) failOn("Cannot create file", path, ENOENT);
  if (place.name.isEmpty()) failOn("Cannot create file", path, EISDIR);
  const QString shown = paths::absolute(path);
  const QByteArray name = nativeName(place.name);
  for (int attempt = 0;; ++attempt) {
    if (regularFileAt(place.parent.fd(), name, shown) && ::unlinkat(place.parent.fd(), name.constData(), 0) != 0 &&
        errno != ENOENT) {
      failOn("Cannot delete file", shown);
    }
    const int fd = ::openat(place.parent.fd(), name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd >= 0) return fd;
    // Made again by someone else meanwhile: judged once more.
    if (errno != EEXIST || attempt == 8) failOn("Cannot create file", shown);
  }
}

HeldFolder::HeldFolder(const QString& root, const QString& folder) {
  const QStringList parts = partsBelow(root, folder);
  OpenFolder opened = walkDown(root, parts, parts.size(), false);
  if (!opened.open()) failOn("Cannot open directory", folder, ENOENT);
  m_fd = ::dup(opened.fd());
  if (m_fd < 0) failOn("Cannot open directory", folder);
  ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
}

HeldFolder::~HeldFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

QString HeldFolder::entryPath(const QString& name) const {
  return QStringLiteral("/proc/self/fd/%1/").arg(m_fd) + name;
}

void copyFileInside(const QString& root, const QString& source, const QString& target) {
  // The source is opened first: a pipe there is refused before anything is
  // made beside the target.
  struct stat info {};
  const int in = openRegularForReading(source, info);
  bool handedOver = false;
  try {
    PlaceInside place = placeOf(root, target, false);
    if (!place.parent.open()) failOn("Cannot create file", target, ENOENT);
    if (place.name.isEmpty()) failOn("Cannot create file", target, EISDIR);
    publishNewFile(place.parent.fd(), place.name, paths::absolute(target), info.st_mode & 0777,
                   [&](int out, const QString& shown) {
                     handedOver = true;
                     copyOpenFileSynced(in, out, source, shown, info);
                   });
    flushFolderAt(place.parent.fd(), target);
  } catch (...) {
    if (!handedOver) ::close(in);
    throw;
  }
}

void copyTreeInside(const QString& root, const QString& source, const QString& target) {
  PlaceInside place = placeOf(root, target, true);
  if (place.name.isEmpty()) throw ArgumentError(QStringLiteral("Refused to copy over the package itself: ") + target);
  if (isLinkAt(place.parent.fd(), nativeName(place.name))) linkInTheWay(paths::absolute(target));
  copyRecursive(source, target);
}

void replaceFileAtomicallyInside(const QString& root, const QString& file, const QByteArray& bytes) {
  const QString temporary = file + QStringLiteral(".tmp");
  // The folder is walked to once: the temporary file, the rename and the
  // folder's flush all go through the one descriptor, so they also all
  // happen in the same folder.
  PlaceInside place = placeOf(root, temporary, false);
  if (!place.parent.open()) failOn("Cannot open file", temporary, ENOENT);
  const QString name = place.name.chopped(4);
  if (name.isEmpty()) failOn("Cannot open file", temporary, EISDIR);
  // What stands at the temporary name when its write is refused (a pipe, a
  // link) is not this write's to remove.
  publishNewFile(place.parent.fd(), place.name, paths::absolute(temporary), 0644,
                 [&](int fd, const QString& shown) { fs::writeSyncedAndClose(fd, bytes, shown); });
  if (::renameat(place.parent.fd(), nativeName(place.name).constData(), place.parent.fd(),
                 nativeName(name).constData()) != 0) {
    const int error = errno;
    // The rename's own failure is the one to report.
    ::unlinkat(place.parent.fd(), nativeName(place.name).constData(), 0);
    throw FileSystemException::fromErrno(error, QStringLiteral("Cannot rename to '") + file + QLatin1Char('\''),
                                         temporary);
  }
  flushFolderAt(place.parent.fd(), file);
}

QString setAsideInside(const QString& root, const QString& path) {
  PlaceInside place = placeOf(root, path, false);
  struct stat info {};
  if (!place.parent.open() || place.name.isEmpty() ||
      ::fstatat(place.parent.fd(), nativeName(place.name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return {};
  }
  const auto stamp = SystemClock::instance().now().microsecondsSinceEpoch();
  const QString aside = path + QStringLiteral(".unreadable-") + QString::number(stamp);
  renameInside(root, path, aside);
  return aside;
}

namespace {

// One name directly in the open folder, when it is a regular file; answers
// whether it went.
bool removeRegularFileAt(int folderFd, const QString& folder, const QString& name) {
  const QByteArray bytes = nativeName(name);
  struct stat info {};
  if (::fstatat(folderFd, bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::unlinkat(folderFd, bytes.constData(), 0) == 0) return true;
  if (errno != ENOENT) failOn("Cannot delete file", folder + QLatin1Char('/') + name);
  return false;
}

}  // namespace

int removeRegularFilesInside(const QString& root, const QString& folder,
                             const std::function<bool(const QString& name)>& removes) {
  const QStringList parts = partsBelow(root, folder);
  OpenFolder opened = walkDown(root, parts, parts.size(), false);
  if (!opened.open()) return 0;
  int removed = 0;
  for (const QString& name : namesIn(opened.fd(), folder)) {
    // The name first: a sweep keeps most of a big folder, and a stat of each
    // kept file would cost about what the listing did.
    if (removes(name) && removeRegularFileAt(opened.fd(), folder, name)) ++removed;
  }
  return removed;
}

int removeRegularFilesInside(const QString& root, const QString& folder, const std::set<QString>& names) {
  const QStringList parts = partsBelow(root, folder);
  OpenFolder opened = walkDown(root, parts, parts.size(), false);
  if (!opened.open()) return 0;
  int removed = 0;
  for (const QString& name : names) {
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
                           name != QLatin1String("..");
    if (plainName && removeRegularFileAt(opened.fd(), folder, name)) ++removed;
  }
  return removed;
}

void removeTreeInsideMarkerLast(const QString& root, const QString& folder, const QString& lastName) {
  PlaceInside place = placeOf(root, folder, false);
  if (!place.parent.open()) return;
  if (place.name.isEmpty()) throw ArgumentError(QStringLiteral("Refused to remove the package itself: ") + folder);
  removeEntry(place.parent.fd(), place.name, paths::absolute(folder), nativeName(lastName));
}

struct TreeFiller::Impl {
  struct Kept {
    OpenFolder folder;
    std::uint64_t used = 0;
  };
  // Enough for the folders an archive in any order keeps coming back to.
  static constexpr std::size_t kKept = 32;

  OpenFolder top;
  QString shown;
  std::unordered_map<QString, Kept> kept;  // by path below the top
  std::uint64_t clock = 0;

  // The folder holding the first `depth` of `parts`, made when missing;
  // open until the next call.
  int folderOf(const QStringList& parts, qsizetype depth) {
    if (depth == 0) return top.fd();
    QString joined;
    std::vector<qsizetype> ends(static_cast<std::size_t>(depth) + 1, 0);
    for (qsizetype i = 0; i < depth; ++i) {
      if (i > 0) joined += QLatin1Char('/');
      joined += parts[i];
      ends[static_cast<std::size_t>(i) + 1] = joined.size();
    }
    qsizetype have = depth;
    int fd = top.fd();
    for (; have > 0; --have) {
      const auto found = kept.find(joined.left(ends[static_cast<std::size_t>(have)]));
      if (found == kept.end()) continue;
      found->second.used = ++clock;
      fd = found->second.folder.fd();
      break;
    }
    for (qsizetype k = have; k < depth; ++k) {
      QString key = joined.left(ends[static_cast<std::size_t>(k) + 1]);
      // An unpacking flushes its whole tree once it is filled.
      OpenFolder next = openStep(fd, parts[k], shown + QLatin1Char('/') + key, true, false);
      if (kept.size() >= kKept) {
        auto oldest = kept.begin();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
          if (it->second.used < oldest->second.used) oldest = it;
        }
        kept.erase(oldest);
      }
      const auto placed = kept.insert_or_assign(std::move(key), Kept{std::move(next), ++clock}).first;
      fd = placed->second.folder.fd();
    }
    return fd;
  }
};

TreeFiller::TreeFiller(const QString& root, const QString& folder) : m_impl(std::make_unique<Impl>()) {
  const QStringList parts = partsBelow(root, folder);
  m_impl->top = walkDown(root, parts, parts.size(), true);
  m_impl->shown = paths::absolute(folder);
}

TreeFiller::~TreeFiller() = default;

TreeFiller::File TreeFiller::create(const QString& relative) {
  const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const QString shown = m_impl->shown + QLatin1Char('/') + relative;
  if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
    throw PathEscapeException(QStringLiteral("Path leaves its package: ") + shown);
  }
  const int parent = m_impl->folderOf(parts, parts.size() - 1);
  const QByteArray name = nativeName(parts.last());
  for (int attempt = 0;; ++attempt) {
    const int fd = ::openat(parent, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return File(fd, shown);
    if (errno != EEXIST || attempt > 0) failOn("Cannot write file", shown);
    // A name met again: the new file takes the old one's place.
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(info.st_mode)) linkInTheWay(shown);
      if (S_ISDIR(info.st_mode)) failOn("Cannot write file", shown, EISDIR);
    }
    if (::unlinkat(parent, name.constData(), 0) != 0 && errno != ENOENT) failOn("Cannot write file", shown);
  }
}

TreeFiller::File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_shown(std::move(other.m_shown)) {}

TreeFiller::File::~File() {
  if (m_fd >= 0) ::close(m_fd);
}

void TreeFiller::File::write(const char* data, std::int64_t size) {
  while (size > 0) {
    const ssize_t done = ::write(m_fd, data, static_cast<std::size_t>(size));
    if (done < 0) {
      if (errno == EINTR) continue;
      failOn("Cannot write file", m_shown);
    }
    data += done;
    size -= done;
  }
}

void TreeFiller::File::close() {
  const int fd = std::exchange(m_fd, -1);
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) failOn("Cannot write file", m_shown);
}

}  // namespace zelk::fs

namespace zelk::fs {

bool removeEmptyFoldersInside(const QString& root, const QString& folder) {
  const PlaceInside place = placeOf(root, folder, false);
  if (!place.parent.open() || place.name.isEmpty()) return false;
  return removeEntry(place.parent.fd(), place.name, paths::absolute(folder), {}, Removal::emptyFolders);
}

}  // namespace zelk::fs

namespace zelk::fs {

bool removeFolderInsideIfEmpty(const QString& root, const QString& folder) {
  const PlaceInside place = placeOf(root, folder, false);
  if (!place.parent.open() || place.name.isEmpty()) return false;
  if (::unlinkat(place.parent.fd(), nativeName(place.name).constData(), AT_REMOVEDIR) == 0) return true;
  if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT || errno == ENOTDIR) return false;
  failOn("Cannot delete directory", folder);
}

}  // namespace zelk::fs

namespace zelk::fs {

namespace {

// Opens folder `bytes`, listed in `parent`, without following a link. Not
// open when the name holds no folder by now; `link` says a link stands
// there. A name swapped back and forth between a folder and a link while
// it is opened is tried again a few times, then taken for the link it was.
// `shown` names the folder in a failure.
template <typename Shown>
OpenFolder openListedFolder(int parent, const QByteArray& bytes, const Shown& shown, bool& link) {
  link = false;
  for (int attempt = 0;; ++attempt) {
    const int fd = ::openat(parent, bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return OpenFolder(fd);
    const int error = errno;
    if (error == ENOENT) return {};
    if (error != ELOOP && error != ENOTDIR) failOn("Cannot open directory", shown(), error);
    struct stat info {};
    if (::fstatat(parent, bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return {};
      failOn("Cannot read entry", shown());
    }
    if (S_ISDIR(info.st_mode) && attempt < 8) continue;
    link = S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode);
    return {};
  }
}

}  // namespace

// The folders one walk listed. A tree may be deeper, and hold more folders
// whose files are still to be read, than descriptors may be held at once,
// so only the last few used stay open, and the top. A folder closed
// meanwhile is opened again from its nearest open ancestor, one name at a
// time without following a link, and must be the very folder listed.
struct ListedFolders {
  static constexpr std::size_t kOpen = 64;
  std::mutex lock;
  // Guarded by `lock`, as is each folder's descriptor: the files of a walk
  // may be read on several threads at once.
  std::vector<const ListedFile::Folder*> open;  // the top is not among them
  std::uint64_t clock = 0;
};

struct ListedFile::Folder {
  Folder(std::shared_ptr<const Folder> up, QByteArray entry, const struct stat& self,
         std::shared_ptr<ListedFolders> all, QString topPath = QString())
      : parent(std::move(up)),
        name(std::move(entry)),
        device(self.st_dev),
        inode(self.st_ino),
        folders(std::move(all)),
        topShown(std::move(topPath)),
        top(parent == nullptr) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    {
      const std::lock_guard<std::mutex> guard(folders->lock);
      if (fd >= 0) {
        if (!top) std::erase(folders->open, this);
        ::close(fd);
      }
    }
    // The last owner of a long chain of folders lets go of it one folder at
    // a time: a destructor calling the next would use stack for each level.
    std::shared_ptr<const Folder> up = std::move(parent);
    while (up && up.use_count() == 1) {
      std::shared_ptr<const Folder> next = std::move(up->parent);
      up.reset();
      up = std::move(next);
    }
  }

  QString shown() const {
    std::vector<const Folder*> way;
    const Folder* at = this;
    for (; !at->top; at = at->parent.get()) way.push_back(at);
    QString path = at->topShown;
    for (auto step = way.rbegin(); step != way.rend(); ++step) path += QLatin1Char('/') + QFile::decodeName((*step)->name);
    return path;
  }

  // Moved out only by its last owner (see above).
  mutable std::shared_ptr<const Folder> parent;
  const QByteArray name;  // in the parent
  const dev_t device;
  const ino_t inode;
  const std::shared_ptr<ListedFolders> folders;
  const QString topShown;  // only the top's
  const bool top;
  mutable int fd = -1;
  mutable std::uint64_t used = 0;
};

namespace {

using ListedFolder = ListedFile::Folder;

// Holds `fd` as the folder's descriptor, closing the one used longest ago
// when too many are open. Under the folders' lock.
void keepOpen(ListedFolders& all, const ListedFolder& folder, int fd) {
  if (all.open.size() >= ListedFolders::kOpen) {
    auto oldest = all.open.begin();
    for (auto it = all.open.begin(); it != all.open.end(); ++it) {
      if ((*it)->used < (*oldest)->used) oldest = it;
    }
    ::close((*oldest)->fd);
    (*oldest)->fd = -1;
    all.open.erase(oldest);
  }
  folder.fd = fd;
  folder.used = ++all.clock;
  all.open.push_back(&folder);
}

// The folder's descriptor, opened again when it was closed. -1 when a link
// now stands on its way (`link`); a folder on the way that is missing, or
// is not the one listed (moved or replaced since), raises. Under the
// folders' lock; the descriptor stays valid while the lock is held.
int descriptorOf(ListedFolders& all, const ListedFolder& folder, bool& link) {
  link = false;
  if (folder.fd >= 0) {
    folder.used = ++all.clock;
    return folder.fd;
  }
  std::vector<const ListedFolder*> way;
  const ListedFolder* at = &folder;
  for (; at->fd < 0; at = at->parent.get()) way.push_back(at);
  int from = at->fd;
  for (auto step = way.rbegin(); step != way.rend(); ++step) {
    const ListedFolder& next = **step;
    const auto shown = [&next] { return next.shown(); };
    OpenFolder opened = openListedFolder(from, next.name, shown, link);
    if (link) return -1;
    if (!opened.open()) failOn("Cannot open directory", shown(), ENOENT);
    struct stat self {};
    if (::fstat(opened.fd(), &self) != 0) failOn("Cannot read entry", shown());
    if (self.st_dev != next.device || self.st_ino != next.inode) failOn("Cannot open directory", shown(), EBUSY);
    from = opened.fd();
    keepOpen(all, next, opened.release());
  }
  return from;
}

// Opens `parent`, which has more to list, again through ".." of its child
// when it was closed and the child is open: the way back up a deep tree
// costs one step per level. A parent that is no longer the child's is left
// closed.
void reopenFromChild(ListedFolders& all, const ListedFolder& parent, const ListedFolder& child) {
  if (parent.fd >= 0 || child.fd < 0) return;
  OpenFolder up(::openat(child.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat self {};
  if (!up.open() || ::fstat(up.fd(), &self) != 0) return;
  if (self.st_dev == parent.device && self.st_ino == parent.inode) keepOpen(all, parent, up.release());
}

}  // namespace

ListedFile::ListedFile(std::shared_ptr<const Folder> folder, QString name, QString relative)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_relative(std::move(relative)) {}

QString ListedFile::shownPath() const { return m_folder->shown() + QLatin1Char('/') + m_name; }

namespace {

// The file at `path` opened for reading from its folder, never through a
// link; -1 when it or a folder on the way is missing.
int openRegularInside(const QString& root, const QString& path, struct stat& info) {
  const PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open() || place.name.isEmpty()) return -1;
  const QByteArray name = nativeName(place.name);
  const int fd = ::openat(place.parent.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    if (errno == ELOOP) linkInTheWay(path);
    failOn("Cannot open file", path);
  }
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    failOn("Cannot read file status", path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw UnusableFileException(QStringLiteral("Not a regular file"), path);
  }
  return fd;
}

}  // namespace

QByteArray readFileInside(const QString& root, const QString& path, qint64 maxBytes) {
  struct stat info {};
  const int fd = openRegularInside(root, path, info);
  if (fd < 0) failOn("Cannot read file", path, ENOENT);
  return readOpenedFile(fd, info.st_size, path, maxBytes);
}

bool isRegularFileInside(const QString& root, const QString& path) {
  try {
    const PlaceInside place = placeOf(root, path, false);
    if (!place.parent.open() || place.name.isEmpty()) return false;
    // Looked at, not opened: the file may be one a database connection
    // holds open.
    struct stat info {};
    return ::fstatat(place.parent.fd(), nativeName(place.name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
  } catch (const FileSystemException&) {
    return false;
  }
}

int ListedFile::open(struct stat& info, Found& found) const {
  const QByteArray name = nativeName(m_name);
  int fd = -1;
  int error = 0;
  {
    ListedFolders& all = *m_folder->folders;
    const std::lock_guard<std::mutex> guard(all.lock);
    bool link = false;
    const int folder = descriptorOf(all, *m_folder, link);
    // A link swapped in on the file's way since the listing: the file is
    // not reached through it.
    if (folder < 0) {
      found = Found::link;
      return -1;
    }
    fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    error = errno;
  }
  if (fd < 0) {
    // Only a link at the name itself gives this without following.
    if (error == ELOOP) {
      found = Found::link;
      return -1;
    }
    failOn("Cannot open file", shownPath(), error);
  }
  if (::fstat(fd, &info) != 0) {
    const int statError = errno;
    ::close(fd);
    failOn("Cannot read file status", shownPath(), statError);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    found = Found::other;
    return -1;
  }
  found = Found::regularFile;
  return fd;
}

namespace {

struct ListedEntry {
  QString name;
  unsigned char type;
};

// The entries of a listed folder. The kind of each comes with the listing
// on most file systems; the others cost a stat per entry.
std::vector<ListedEntry> entriesOf(const ListedFolder& folder, const QString& shown) {
  int listed = -1;
  {
    ListedFolders& all = *folder.folders;
    const std::lock_guard<std::mutex> guard(all.lock);
    bool link = false;
    const int fd = descriptorOf(all, folder, link);
    if (fd < 0) linkInTheWay(shown);
    listed = ::dup(fd);
  }
  if (listed < 0) failOn("Cannot list directory", shown);
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    const int error = errno;
    ::close(listed);
    failOn("Cannot list directory", shown, error);
  }
  std::vector<ListedEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
      }
    }
    entries.push_back({name, type});
  }
  ::closedir(dir);
  return entries;
}

// Opens folder `name`, listed in `parent`, as openListedFolder does.
OpenFolder openListedChild(const ListedFolder& parent, const QString& name, const QString& shown, bool& link) {
  ListedFolders& all = *parent.folders;
  const std::lock_guard<std::mutex> guard(all.lock);
  bool linkAbove = false;
  const int fd = descriptorOf(all, parent, linkAbove);
  if (fd < 0) linkInTheWay(shown);
  return openListedFolder(fd, nativeName(name), [&shown] { return shown; }, link);
}

// One folder of the walk: what it holds, and how far that has been gone
// through. The walk keeps one per level, not a call, so its stack does not
// grow with the tree's depth.
struct WalkLevel {
  std::shared_ptr<const ListedFolder> folder;
  std::vector<ListedEntry> entries;
  std::size_t next = 0;
  qsizetype relativeSize = 0;  // of the relative path above it
  qsizetype shownSize = 0;
};

// Lets go of the deepest level first, so no folder's last owner is a
// parent's (see ListedFile::Folder).
struct WalkLevels {
  std::vector<WalkLevel> levels;
  ~WalkLevels() {
    while (!levels.empty()) levels.pop_back();
  }
};

}  // namespace

void listTreeInside(const QString& root, const QString& folder, const TreeListing& listing) {
  const PlaceInside place = placeOf(root, folder, false);
  if (!place.parent.open()) return;
  QString shown = paths::absolute(folder);
  OpenFolder top;
  if (place.name.isEmpty()) {
    top = openRoot(root, false);
  } else {
    bool link = false;
    top = openListedFolder(place.parent.fd(), nativeName(place.name), [&shown] { return shown; }, link);
    if (link && listing.onLink) listing.onLink(QString());
  }
  if (!top.open()) return;
  struct stat self {};
  if (::fstat(top.fd(), &self) != 0) failOn("Cannot read entry", shown);
  auto topFolder =
      std::make_shared<const ListedFolder>(nullptr, QByteArray(), self, std::make_shared<ListedFolders>(), shown);
  topFolder->fd = top.release();

  WalkLevels walk;
  QString relative;
  walk.levels.push_back({topFolder, entriesOf(*topFolder, shown), 0, 0, shown.size()});
  topFolder.reset();
  while (!walk.levels.empty()) {
    WalkLevel& level = walk.levels.back();
    if (level.next == level.entries.size()) {
      const WalkLevel done = std::move(level);
      walk.levels.pop_back();
      relative.truncate(done.relativeSize);
      shown.truncate(done.shownSize);
      if (!walk.levels.empty() && walk.levels.back().next < walk.levels.back().entries.size()) {
        ListedFolders& all = *done.folder->folders;
        const std::lock_guard<std::mutex> guard(all.lock);
        reopenFromChild(all, *walk.levels.back().folder, *done.folder);
      }
      continue;
    }
    const ListedEntry& entry = level.entries[level.next++];
    const qsizetype relativeSize = relative.size();
    const qsizetype shownSize = shown.size();
    const QString below = relative.isEmpty() ? entry.name : relative + QLatin1Char('/') + entry.name;
    if (entry.type == DT_LNK) {
      if (listing.onLink) listing.onLink(below);
    } else if (entry.type == DT_REG) {
      if (listing.onFile) listing.onFile(ListedFile(level.folder, entry.name, below));
    } else if (entry.type == DT_DIR) {
      shown += QLatin1Char('/') + entry.name;
      bool link = false;
      OpenFolder opened = openListedChild(*level.folder, entry.name, shown, link);
      // Swapped for a link since the listing: passed over as one. Gone, or
      // a file now: what was listed is not there to walk.
      if (link && listing.onLink) listing.onLink(below);
      if (!opened.open()) {
        shown.truncate(shownSize);
        continue;
      }
      struct stat childInfo {};
      if (::fstat(opened.fd(), &childInfo) != 0) failOn("Cannot read entry", shown);
      auto child = std::make_shared<const ListedFolder>(level.folder, nativeName(entry.name), childInfo,
                                                        level.folder->folders);
      {
        ListedFolders& all = *child->folders;
        const std::lock_guard<std::mutex> guard(all.lock);
        keepOpen(all, *child, opened.release());
      }
      if (listing.onFolder) listing.onFolder(below);
      std::vector<ListedEntry> entries = entriesOf(*child, shown);
      relative = below;
      // `level` is not used past here: the push may move it.
      walk.levels.push_back({std::move(child), std::move(entries), 0, relativeSize, shownSize});
    }
  }
}

}  // namespace zelk::fs
