/*
 * Brings a folder path into one plain form and finds out whether the folder can serve as a storage
 * location. Both normalising functions trim, normalise and strip in the same order; they differ in
 * what they refuse. The probe goes from existence to kind to writability to space and reports the
 * first obstacle.
 */
#include "project_store/persistence/custom_storage_location.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"

namespace zelk {

namespace {

// The size test keeps a lone "/" from being stripped to nothing.
QString stripTrailingSeparators(QString path) {
  while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) path.chop(1);
  return path;
}

}  // namespace

QString CustomStorageLocation::normalizeStored(const QString& raw) {
  const QString trimmed = raw.trimmed();
  if (trimmed.isEmpty()) return trimmed;
  return stripTrailingSeparators(paths::normalize(trimmed));
}

QString CustomStorageLocation::normalizeLocation(const QString& raw) {
  const QString trimmed = raw.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("Storage location cannot be empty"));
  const QString normalized = paths::normalize(trimmed);
  // Tested on the normalised path, which is also the form the error message shows.
  if (!paths::isAbsolute(normalized)) {
    throw ArgumentError(QStringLiteral("Storage location must be an absolute path (got: ") + normalized +
                        QLatin1Char(')'));
  }
  return stripTrailingSeparators(normalized);
}

std::optional<QString> CustomStorageLocation::nearestExistingAncestor(const QString& path) {
  QString current = path;
  for (;;) {
    // The path itself is the first candidate. A regular file on the way up is passed over like a
    // missing folder.
    if (fs::isDirectory(current)) return current;
    const QString parent = paths::dirName(current);
    // At the top a path is its own parent; without this test the loop would not end.
    if (parent == current) return std::nullopt;
    current = parent;
  }
}

StorageLocationProbeResult CustomStorageLocation::probe(const QString& path, const DriveSpaceReader& reader) {
  // Existence is tested first, since a missing path would otherwise be reported as notADirectory.
  if (!fs::exists(path)) return {false, false, 0, StorageProbeReason::driveMissing};
  if (!fs::isDirectory(path)) return {true, false, 0, StorageProbeReason::notADirectory};
  const StorageHealth health = DefaultStorageProbe(reader).check(path);
  if (!health.writable) return {true, false, health.freeBytes, health.reason};
  // Too little space does not clear the writable flag: 1,048,575 free bytes give writable with
  // notEnoughSpace, 1,048,576 give ok. Callers must look at the reason too.
  return {true, true, health.freeBytes,
          health.freeBytes >= kMinimumFreeBytes ? StorageProbeReason::ok : StorageProbeReason::notEnoughSpace};
}

}  // namespace zelk
