#pragma once
#include <QString>

namespace zelk {

// How many backups of each pruned type a project keeps; every other type
// ("pre-migration", "pre-restore", ...) is kept for ever.
struct BackupRetentionPolicy {
  static inline const QString kAutomaticType = QStringLiteral("automatic");
  static inline const QString kManualType = QStringLiteral("manual");

  int automaticLimit = 20;
  int manualLimit = 50;

  bool operator==(const BackupRetentionPolicy& other) const = default;
};

}  // namespace zelk
