/*
 * Turns AI usage totals and a storage report into the flat figures of AccountOperationalMetrics,
 * with a label for each storage category. `walkStorageMetrics` chains the folder analysis into the
 * same builder with empty usage.
 */
#include "features/connectors/application/operational_metrics_builder.h"

#include "features/project_resilience/application/project_storage_analyzer.h"

namespace zelk {

QString storageCategoryLabel(ProjectStorageCategory category) {
  using C = ProjectStorageCategory;
  // With no default case, compilers can warn when a new category lacks a label. A value outside
  // the enumeration falls through to the empty text below.
  switch (category) {
    case C::database: return QStringLiteral("Database");
    case C::reference: return QStringLiteral("References");
    case C::image: return QStringLiteral("Images");
    case C::video: return QStringLiteral("Video");
    case C::audio: return QStringLiteral("Audio");
    case C::generated: return QStringLiteral("Generated");
    case C::exported: return QStringLiteral("Exports");
    case C::backup: return QStringLiteral("Backups");
    case C::cache: return QStringLiteral("Cache");
    case C::other: return QStringLiteral("Other");
  }
  return {};
}

AccountOperationalMetrics buildOperationalMetrics(const AiUsageTotals& usage, const ProjectStorageReport& storage) {
  AccountOperationalMetrics metrics;
  metrics.promptTokensThisMonth = usage.promptTokens;
  metrics.completionTokensThisMonth = usage.completionTokens;
  metrics.costThisMonth = usage.cost;
  metrics.totalStorageBytes = storage.totalBytes();
  for (const ProjectStorageCategory category : kProjectStorageCategories) {
    const std::int64_t bytes = storage.bytesFor(category);
    // Empty categories are left out, so the list may be shorter than the category table, whose
    // order it keeps. An empty package gives an empty list and a total of 0.
    if (bytes > 0) metrics.storageBytesByCategory.append({storageCategoryLabel(category), bytes});
  }
  return metrics;
}

AccountOperationalMetrics walkStorageMetrics(const QString& packageRoot) {
  return buildOperationalMetrics({}, ProjectStorageAnalyzer::analyzeFolder(packageRoot));
}

}  // namespace zelk
