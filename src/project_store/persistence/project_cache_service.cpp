#include "project_store/persistence/project_cache_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"

#include <QFile>

#include <sys/stat.h>

namespace zelk {

namespace {

bool isSymbolicLink(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

void removeEntriesOf(const QString& folder) {
  for (const DirectEntry& entry : listDirectEntries(folder)) fs::removeRecursive(entry.path);
}

}  // namespace

QCoro::Task<void> ProjectCacheService::clear() {
  const QString cache = m_package.cacheDirectory();
  // Emptied through a link, the cache would take another folder with it:
  // someone else's, or one of the package's own such as `assets`.
  if (isSymbolicLink(cache)) throw PathEscapeException(QStringLiteral("Cache folder is a link: ") + cache);
  if (!fs::isDirectory(cache)) co_return;
  // The cache grows with the project, so it is emptied off the UI thread.
  auto work = [cache] { removeEntriesOf(cache); };
  co_await async::runOnWorker(work);
}

}  // namespace zelk
