/*
 * Words a time difference by its largest whole unit. Division truncates, so 90 minutes is "1h ago"
 * and 47 hours "1d ago"; a negative difference falls under the first test.
 */
#include "features/dashboard/domain/time_ago.h"

namespace zelk {

QString timeAgo(const DateTime& time, const DateTime& now) {
  const std::int64_t micros = now.microsecondsSinceEpoch() - time.microsecondsSinceEpoch();
  const std::int64_t minutes = micros / 60'000'000;
  const std::int64_t hours = micros / 3'600'000'000;
  const std::int64_t days = micros / 86'400'000'000;
  if (minutes < 1) return QStringLiteral("just now");
  if (hours < 1) return QString::number(minutes) + QStringLiteral("m ago");
  if (days > 0) return QString::number(days) + QStringLiteral("d ago");
  return QString::number(hours) + QStringLiteral("h ago");
}

}  // namespace zelk
