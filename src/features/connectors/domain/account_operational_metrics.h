#pragma once
// The open project's AI usage this month and its storage by category.
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace zelk {

struct AccountOperationalMetrics {
  std::int64_t promptTokensThisMonth = 0;
  std::int64_t completionTokensThisMonth = 0;
  double costThisMonth = 0;
  std::int64_t totalStorageBytes = 0;
  // Label and bytes, only categories above 0, in category order.
  QList<QPair<QString, std::int64_t>> storageBytesByCategory;

  bool operator==(const AccountOperationalMetrics&) const = default;
};

}  // namespace zelk
