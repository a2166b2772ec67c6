#include "core/persistence/project_cache_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"

namespace zelk {

namespace {

void removeEntriesOf(const QString& folder) {
  for (const DirectEntry& entry : listDirectEntries(folder)) fs::removeRecursive(entry.path);
}

}  // namespace

QCoro::Task<void> ProjectCacheService::clear() {
  const QString cache = m_package.cacheDirectory();
  if (!fs::isDirectory(cache)) co_return;
  // A cache that is a link out of the package would empty someone else's folder.
  if (!paths::isWithin(m_package.root(), cache)) {
    throw PathEscapeException(QStringLiteral("Cache folder leads out of the project: ") + cache);
  }
  // The cache grows with the project, so it is emptied off the UI thread.
  auto work = [cache] { removeEntriesOf(cache); };
  co_await async::runOnWorker(work);
}

}  // namespace zelk
