#pragma once
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

// What retention needs to know of one recorded backup.
struct BackupInfo {
  QString backupId;
  QString type;
  DateTime createdAt;

  bool operator==(const BackupInfo& other) const = default;
};

}  // namespace zelk
