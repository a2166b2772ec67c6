/*
 * Shortens byte sizes and counts for display, dividing and then rounding to one decimal.
 */
#include "features/creator/domain/creator_metrics.h"

namespace zelk {

QString CreatorMetrics::storageLabel() const {
  constexpr double kKilo = 1024.0;
  const double bytes = double(storageBytes);
  // The largest unit is tried first, since a gigabyte count would also pass the tests below; 1536
  // falls through to "1.5 KB".
  if (bytes >= kKilo * kKilo * kKilo) return QString::number(bytes / (kKilo * kKilo * kKilo), 'f', 1) + " GB";
  if (bytes >= kKilo * kKilo) return QString::number(bytes / (kKilo * kKilo), 'f', 1) + " MB";
  if (bytes >= kKilo) return QString::number(bytes / kKilo, 'f', 1) + " KB";
  return QString::number(storageBytes) + " B";
}

QString compactCount(std::int64_t count) {
  if (count < 1000) return QString::number(count);
  // Thousands are the largest step, so 1200000 gives "1200.0k".
  return QString::number(double(count) / 1000.0, 'f', 1) + QLatin1Char('k');
}

}  // namespace zelk
