#pragma once
#include "features/connectors/data/ai_usage_month_reader.h"
#include "features/connectors/data/project_storage_report.h"
#include "features/connectors/domain/account_operational_metrics.h"

namespace zelk {

// "Database", "References", "Images", "Video", "Audio", "Generated",
// "Exports", "Backups", "Cache", "Other".
QString storageCategoryLabel(ProjectStorageCategory category);

AccountOperationalMetrics buildOperationalMetrics(const AiUsageTotals& usage, const ProjectStorageReport& storage);

}  // namespace zelk
