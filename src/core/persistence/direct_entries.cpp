/*
 * Reads a folder with opendir and readdir and classifies each name by an lstat of its own.
 */
#include "core/persistence/direct_entries.h"

#include "core/errors.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace zelk {

std::vector<DirectEntry> listDirectEntries(const QString& folder) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (dir == nullptr) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot list directory"), folder);
  std::vector<DirectEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    // A folder lists itself and its parent too; a caller that removes or descends into entries
    // would leave the folder through them.
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    DirectEntry item{name, folder + QLatin1Char('/') + name, DirectEntry::Kind::other};
    struct stat info {};
    // When lstat fails, for instance because the entry vanished after readdir, the entry stays
    // listed as other.
    if (::lstat(QFile::encodeName(item.path).constData(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) item.kind = DirectEntry::Kind::folder;
      if (S_ISREG(info.st_mode)) item.kind = DirectEntry::Kind::file;
    }
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  return entries;
}

}  // namespace zelk
