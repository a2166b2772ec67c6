#pragma once
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

class ProjectDatabase;

struct AiUsageTotals {
  std::int64_t promptTokens = 0;
  std::int64_t completionTokens = 0;
  double cost = 0;
  bool operator==(const AiUsageTotals&) const = default;
};

// The project's AI usage whose time falls in the calendar month (UTC) of
// `now`, summed by SQLite over the month's range of stored times.
AiUsageTotals readMonthAiUsage(ProjectDatabase& database, const QString& projectId, const DateTime& now);

}  // namespace zelk
