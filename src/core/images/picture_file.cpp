#include "core/images/picture_file.h"

#include "core/errors.h"
#include "core/platform/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

std::unique_ptr<QFile> openPictureFile(const QString& path) {
  // The app's own compiled-in pictures are no files on the disk, and
  // nothing can stand in their place.
  if (path.startsWith(QLatin1String(":/"))) {
    auto resource = std::make_unique<QFile>(path);
    if (!resource->open(QIODevice::ReadOnly)) return nullptr;
    return resource;
  }
  struct stat info {};
  int fd = -1;
  try {
    fd = fs::openRegularForReading(path, info);
  } catch (const FileSystemException&) {
    return nullptr;
  }
  auto file = std::make_unique<QFile>(path);
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return nullptr;
  }
  return file;
}

}  // namespace zelk
