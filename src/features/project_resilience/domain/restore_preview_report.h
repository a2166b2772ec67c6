#pragma once
// What restoring one backup would mean for the open project.
#include <QString>

#include <optional>

namespace zelk {

enum class RestoreCompatibility {
  // The backup's database has this application's schema.
  current,
  // Older: the normal open after the restore migrates it.
  migrationForward,
  // Newer than this application: the restore is refused.
  blocked,
};

struct RestorePreviewReport {
  // The backup folder's last path component (the backup id for a backup
  // made by the resilience centre).
  QString backupName;
  // None when the open project's database file has no readable version.
  std::optional<int> currentSchemaVersion;
  int backupSchemaVersion = 0;
  RestoreCompatibility compatibility = RestoreCompatibility::current;

  bool operator==(const RestorePreviewReport&) const = default;
};

}  // namespace zelk
