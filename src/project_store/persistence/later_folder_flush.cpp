#include "project_store/persistence/later_folder_flush.h"

#include "core/async/worker_pool.h"
#include "core/platform/package_files.h"

#include <QLoggingCategory>

#include <exception>

namespace zelk {

namespace {

Q_LOGGING_CATEGORY(laterFolderFlushLog, "zelk.store.folders")

}  // namespace

void createFoldersFlushedLater(const QString& root, const QStringList& folders) {
  QStringList changed;
  for (const QString& folder : folders) {
    for (const QString& parent : fs::createFoldersInsideUnflushed(root, folder)) {
      if (!changed.contains(parent)) changed << parent;
    }
  }
  if (changed.isEmpty()) return;
  // In no order with other such flushes: each makes one name durable, and
  // a name whose folder is not yet is lost with it, as a creation cut short
  // before its flushes leaves it.
  async::postToWorker([root, changed] {
    try {
      fs::flushFoldersInside(root, changed);
    } catch (const std::exception& error) {
      qCWarning(laterFolderFlushLog) << "Could not flush the names of new folders in" << root << error.what();
    }
  });
}

}  // namespace zelk
