#pragma once
// The short age of a moment as the activity cards print it: "just now",
// "5m ago", "7h ago", "3d ago". A moment after `now` is "just now".
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

QString timeAgo(const DateTime& time, const DateTime& now);

}  // namespace zelk
