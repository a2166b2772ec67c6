#pragma once
// Checks used before a folder is accepted as the projects root.
#include "project_store/persistence/default_storage_probe.h"

#include <QString>

#include <optional>

namespace zelk {

struct StorageLocationProbeResult {
  bool exists = false;
  bool writable = false;
  std::int64_t freeBytes = 0;
  StorageProbeReason reason = StorageProbeReason::ok;
};

class CustomStorageLocation {
 public:
  static constexpr std::int64_t kMinimumFreeBytes = 1'048'576;

  // Trimmed, normalised, absolute, without trailing separators (a root
  // keeps its one). Fails with an ArgumentError on "raw".
  static QString normalizeLocation(const QString& raw);
  // Trimmed and normalised without the absolute-path rule: the form in
  // which a stored location is handed out.
  static QString normalizeStored(const QString& raw);
  // The nearest existing folder at or above `path`.
  static std::optional<QString> nearestExistingAncestor(const QString& path);
  static StorageLocationProbeResult probe(const QString& path, const DriveSpaceReader& reader);
};

}  // namespace zelk
