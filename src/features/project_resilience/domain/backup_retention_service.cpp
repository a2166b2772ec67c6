/*
 * Picks the backups to prune by treating each limited type apart: filter, sort by age, take the
 * oldest beyond the limit. Nothing is deleted here; the caller gets copies of the entries.
 */
#include "features/project_resilience/domain/backup_retention_service.h"

#include <algorithm>

namespace zelk {

namespace {

void appendSurplus(const std::vector<BackupInfo>& backups, const QString& type, int limit,
                   std::vector<BackupInfo>& selected) {
  std::vector<BackupInfo> ofType;
  std::copy_if(backups.begin(), backups.end(), std::back_inserter(ofType),
               [&](const BackupInfo& backup) { return backup.type == type; });
  std::stable_sort(ofType.begin(), ofType.end(),
                   [](const BackupInfo& a, const BackupInfo& b) { return a.createdAt.isBefore(b.createdAt); });
  // Signed arithmetic lets the surplus go negative: 3 backups under a limit of 20 give -17 and
  // select nothing. A negative limit counts as 0, which selects every backup of the type.
  const auto surplus = static_cast<std::ptrdiff_t>(ofType.size()) - std::max(limit, 0);
  if (surplus > 0) selected.insert(selected.end(), ofType.begin(), ofType.begin() + surplus);
}

}  // namespace

std::vector<BackupInfo> BackupRetentionService::selectForPrune(const std::vector<BackupInfo>& backups,
                                                               const BackupRetentionPolicy& policy) {
  std::vector<BackupInfo> selected;
  appendSurplus(backups, BackupRetentionPolicy::kAutomaticType, policy.automaticLimit, selected);
  appendSurplus(backups, BackupRetentionPolicy::kManualType, policy.manualLimit, selected);
  return selected;
}

}  // namespace zelk
