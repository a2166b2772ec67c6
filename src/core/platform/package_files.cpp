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

#include <optional>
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
// when asked. Not open when it is missing and not to be created.
OpenFolder openStep(int parent, const QString& name, const QString& shown, bool create) {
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
    if (::mkdirat(parent, bytes.constData(), 0755) != 0 && errno != EEXIST) failOn("Cannot create directory", shown);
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
OpenFolder walkDown(const QString& root, const QStringList& parts, qsizetype depth, bool create) {
  OpenFolder folder = openRoot(root, create);
  if (!folder.open()) return folder;
  QString shown = paths::absolute(root);
  for (qsizetype i = 0; i < depth; ++i) {
    shown += QLatin1Char('/') + parts[i];
    folder = openStep(folder.fd(), parts[i], shown, create);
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

// Removes `name` inside `parent`: a folder with everything in it, anything
// else (a link included) as the entry itself.
void removeEntry(int parent, const QString& name, const QString& shown) {
  const QByteArray bytes = nativeName(name);
  struct stat info {};
  if (::fstatat(parent, bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    failOn("Cannot read entry", shown);
  }
  if (!S_ISDIR(info.st_mode)) {
    if (::unlinkat(parent, bytes.constData(), 0) != 0 && errno != ENOENT) failOn("Cannot delete file", shown);
    return;
  }
  {
    OpenFolder folder = openStep(parent, name, shown, false);
    if (!folder.open()) return;
    for (const QString& child : namesIn(folder.fd(), shown)) {
      removeEntry(folder.fd(), child, shown + QLatin1Char('/') + child);
    }
  }
  if (::unlinkat(parent, bytes.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) failOn("Cannot delete directory", shown);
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

void writeFileInside(const QString& root, const QString& path, const QByteArray& data) {
  PlaceInside place = placeOf(root, path, false);
  if (!place.parent.open()) failOn("Cannot open file", path, ENOENT);
  const QByteArray name = nativeName(place.name);
  const int fd = ::openat(place.parent.fd(), name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0644);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP && isLinkAt(place.parent.fd(), name)) linkInTheWay(paths::absolute(path));
    failOn("Cannot open file", path, error);
  }
  fs::writeSyncedAndClose(fd, data, path);
}

void copyFileInside(const QString& root, const QString& source, const QString& target) {
  PlaceInside place = placeOf(root, target, false);
  if (!place.parent.open()) failOn("Cannot create file", target, ENOENT);
  if (place.name.isEmpty()) failOn("Cannot create file", target, EISDIR);
  const QByteArray name = nativeName(place.name);
  const int parent = place.parent.fd();
  copyFileSyncedInto(
      source,
      [&](mode_t mode) {
        const int fd = ::openat(parent, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        const int error = errno;
        if (error == ELOOP && isLinkAt(parent, name)) linkInTheWay(paths::absolute(target));
        failOn("Cannot create file", target, error);
      },
      target);
}

void copyTreeInside(const QString& root, const QString& source, const QString& target) {
  PlaceInside place = placeOf(root, target, true);
  if (place.name.isEmpty()) throw ArgumentError(QStringLiteral("Refused to copy over the package itself: ") + target);
  if (isLinkAt(place.parent.fd(), nativeName(place.name))) linkInTheWay(paths::absolute(target));
  copyRecursive(source, target);
}

void replaceFileAtomicallyInside(const QString& root, const QString& file, const QByteArray& bytes) {
  const QString temporary = file + QStringLiteral(".tmp");
  try {
    writeFileInside(root, temporary, bytes);
    renameInside(root, temporary, file);
  } catch (...) {
    try {
      removeFileInside(root, temporary);
    } catch (const std::exception&) {
      // The write's own failure is the one to report.
    }
    throw;
  }
  PlaceInside place = placeOf(root, file, false);
  if (place.parent.open() && ::fsync(place.parent.fd()) != 0) failOn("Cannot flush directory", paths::dirName(file));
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

int removeRegularFilesInside(const QString& root, const QString& folder,
                             const std::function<bool(const QString& name)>& removes) {
  const QStringList parts = partsBelow(root, folder);
  OpenFolder opened = walkDown(root, parts, parts.size(), false);
  if (!opened.open()) return 0;
  const std::vector<QString> names = namesIn(opened.fd(), folder);
  int removed = 0;
  for (const QString& name : names) {
    const QByteArray bytes = nativeName(name);
    struct stat info {};
    if (::fstatat(opened.fd(), bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!removes(name)) continue;
    if (::unlinkat(opened.fd(), bytes.constData(), 0) == 0) {
      ++removed;
    } else if (errno != ENOENT) {
      failOn("Cannot delete file", folder + QLatin1Char('/') + name);
    }
  }
  return removed;
}

}  // namespace zelk::fs

namespace zelk::fs {

namespace {

// Whether `name` inside `parent` went, with every empty folder below it.
bool removeIfOnlyEmptyFolders(int parent, const QString& name, const QString& shown) {
  const QByteArray bytes = nativeName(name);
  struct stat info {};
  if (::fstatat(parent, bytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) return false;
  bool emptied = true;
  {
    const int fd = ::openat(parent, bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const OpenFolder folder(fd);
    for (const QString& child : namesIn(folder.fd(), shown)) {
      if (!removeIfOnlyEmptyFolders(folder.fd(), child, shown + QLatin1Char('/') + child)) emptied = false;
    }
  }
  if (!emptied) return false;
  if (::unlinkat(parent, bytes.constData(), AT_REMOVEDIR) == 0) return true;
  if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT) return false;
  failOn("Cannot delete directory", shown);
}

}  // namespace

bool removeEmptyFoldersInside(const QString& root, const QString& folder) {
  const PlaceInside place = placeOf(root, folder, false);
  if (!place.parent.open() || place.name.isEmpty()) return false;
  return removeIfOnlyEmptyFolders(place.parent.fd(), place.name, paths::absolute(folder));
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
