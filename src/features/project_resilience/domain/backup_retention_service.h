#pragma once
#include "features/project_resilience/domain/backup_info.h"
#include "features/project_resilience/domain/backup_retention_policy.h"

#include <vector>

namespace zelk {

class BackupRetentionService {
 public:
  // The backups beyond the policy's limits: the oldest surplus "automatic"
  // ones, then the oldest surplus "manual" ones, each group oldest first.
  // Types match exactly; backups of equal time keep their given order.
  static std::vector<BackupInfo> selectForPrune(const std::vector<BackupInfo>& backups,
                                                const BackupRetentionPolicy& policy = {});
};

}  // namespace zelk
