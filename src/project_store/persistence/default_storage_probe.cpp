/*
 * Tests a folder by really writing a small file into it, then reports the result with the drive's
 * free space. Judging whether that space is enough is left to the caller.
 */
#include "project_store/persistence/default_storage_probe.h"

#include "core/errors.h"
#include "core/platform/drive_space_reader.h"
#include "core/platform/file_system.h"

namespace zelk {

QString storageProbeReasonName(StorageProbeReason reason) {
  switch (reason) {
    case StorageProbeReason::ok: return QStringLiteral("ok");
    case StorageProbeReason::driveMissing: return QStringLiteral("driveMissing");
    case StorageProbeReason::notADirectory: return QStringLiteral("notADirectory");
    case StorageProbeReason::permissionDenied: return QStringLiteral("permissionDenied");
    case StorageProbeReason::notEnoughSpace: return QStringLiteral("notEnoughSpace");
  }
  return QStringLiteral("ok");
}

StorageHealth DefaultStorageProbe::check(const QString& path) const {
  const std::int64_t free = m_reader->freeBytes(path);
  const QString probe = path + QLatin1Char('/') + kProbeFileName;
  try {
    fs::writeFileSynced(probe, QByteArrayLiteral("ok"));
  } catch (const FileSystemException&) {
    return {false, 0, StorageProbeReason::permissionDenied};
  }
  // A probe file that cannot be deleted does not change the answer: the write has already
  // succeeded.
  try {
    fs::removeFile(probe);
  } catch (const FileSystemException&) {
  }
  // A negative count is taken as unknown and becomes 1073741824, while a count of 0 is reported as
  // 0.
  return {true, free < 0 ? kAssumedFreeBytes : free, StorageProbeReason::ok};
}

}  // namespace zelk
