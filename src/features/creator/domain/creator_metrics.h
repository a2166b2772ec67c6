#pragma once
#include <QString>

#include <cstdint>
#include <optional>

namespace zelk {

// The figures of the user as a public creator. Built in: nothing updates
// them yet.
struct CreatorMetrics {
  std::int64_t activeProjects = 0;
  std::int64_t publishedWorks = 0;
  std::int64_t portfolioViews = 0;
  // Absent figures are not shown.
  std::optional<std::int64_t> followers;
  std::optional<std::int64_t> collaborations;
  std::optional<std::int64_t> assetSales;
  int aiUsagePercent = 0;
  std::int64_t storageBytes = 0;

  // The storage in binary units with one decimal ("1.8 GB"), whole bytes
  // below 1 KB ("1023 B"). Apart from the other byte formatters, whose
  // units and rounding differ.
  QString storageLabel() const;

  bool operator==(const CreatorMetrics&) const = default;
};

// Below 1000 the count itself, from 1000 on thousands with one decimal and
// "k" ("1.2k").
QString compactCount(std::int64_t count);

}  // namespace zelk
