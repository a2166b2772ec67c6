#include "support/folder_chain.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::testing {

namespace {

constexpr const char* kLevel = "d";
constexpr const char* kFile = "f.txt";

}  // namespace

bool makeFolderChain(const QString& folder, int levels, int fileEvery) {
  int at = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool made = at >= 0;
  for (int level = 1; made && level <= levels; ++level) {
    int next = -1;
    made = ::mkdirat(at, kLevel, 0755) == 0 &&
           (next = ::openat(at, kLevel, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0;
    ::close(at);
    at = next;
    if (made && fileEvery > 0 && level % fileEvery == 0) {
      const int file = ::openat(at, kFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      const QByteArray text = QByteArray::number(level);
      made = file >= 0 && ::write(file, text.constData(), static_cast<size_t>(text.size())) == text.size();
      if (file >= 0) ::close(file);
    }
  }
  if (at >= 0) ::close(at);
  return made;
}

QString folderChainFile(int level) {
  return QStringLiteral("d/").repeated(level) + QLatin1String(kFile);
}

void removeFolderChain(const QString& folder) {
  int at = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return;
  int depth = 0;
  for (int next; (next = ::openat(at, kLevel, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) >= 0; ++depth) {
    ::close(at);
    at = next;
  }
  for (; depth > 0; --depth) {
    ::unlinkat(at, kFile, 0);
    const int up = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    at = up;
    if (at < 0 || ::unlinkat(at, kLevel, AT_REMOVEDIR) != 0) break;
  }
  if (at >= 0) ::close(at);
}

}  // namespace zelk::testing
