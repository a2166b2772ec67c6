/*
 * Settles which registry file is in use: finishes an interrupted write of it, imports the legacy
 * copy if there is still none, and returns the path. The path comes back even when neither file
 * exists.
 */
#include "project_store/persistence/storage_location_registry_resolver.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/project_recovery_service.h"

namespace zelk {

QCoro::Task<QString> StorageLocationRegistryResolver::resolve(QString applicationSupport, QString legacyFile) {
  const QString file =
      paths::join(applicationSupport, QStringLiteral("ZelkTalvenor"), CustomStorageLocationStore::kFileName);
  const auto& recovery = ProjectRecoveryService::instance();
  // Finishing a write cut short flushes its folder: on a worker.
  auto recover = [&recovery, file] { recovery.recoverIfInterrupted(file); };
  co_await async::runOnWorker(std::move(recover));
  // Checked only after the recovery, which may have brought the file back; the legacy text must
  // not replace it.
  if (!fs::exists(file) && !legacyFile.isEmpty() && fs::exists(legacyFile)) {
    co_await recovery.atomicWrite(QString::fromUtf8(fs::readFile(legacyFile)), file);
    // The text is already in its new place, so a failed rename does no harm: while `file` exists,
    // later calls skip the import.
    try {
      fs::renamePath(legacyFile, paths::join(paths::dirName(legacyFile), QStringLiteral("storage_locations.json.imported")));
    } catch (const FileSystemException&) {
    }
  }
  co_return file;
}

}  // namespace zelk
