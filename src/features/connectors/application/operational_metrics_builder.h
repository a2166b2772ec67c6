#pragma once
#include "features/ai/domain/ai_usage_totals.h"
#include "features/project_resilience/domain/project_storage_report.h"
#include "features/connectors/domain/account_operational_metrics.h"

namespace zelk {

// "Database", "References", "Images", "Video", "Audio", "Generated",
// "Exports", "Backups", "Cache", "Other".
QString storageCategoryLabel(ProjectStorageCategory category);

AccountOperationalMetrics buildOperationalMetrics(const AiUsageTotals& usage, const ProjectStorageReport& storage);

// The storage figures of a package (usage left at 0). Only the totals leave
// the call, so a worker can run it and hand back a few numbers instead of a
// list that the UI thread would have to free file by file. Blocking.
AccountOperationalMetrics walkStorageMetrics(const QString& packageRoot);

}  // namespace zelk
