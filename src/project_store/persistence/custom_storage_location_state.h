#pragma once
// What `storage_locations.json` says, plus the status worked out on reading.
#include <QString>

#include <optional>

namespace zelk {

enum class StorageLocationStatus {
  healthy,       // no active location, or its folder exists
  missingDrive,  // an active location whose folder does not exist
};

struct CustomStorageLocationState {
  int schemaVersion = 1;
  std::optional<QString> activeLocation;
  std::optional<QString> boundProjectId;
  StorageLocationStatus status = StorageLocationStatus::healthy;

  bool operator==(const CustomStorageLocationState& other) const = default;
};

}  // namespace zelk
