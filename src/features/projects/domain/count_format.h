#pragma once
#include <QString>

#include <cstdint>

namespace zelk {

// Decimal digits grouped by three from the right with "." (12.345), as the
// status bar shows counts.
QString formatCount(std::int64_t value);
// The same grouped with "," (1,234,567), as the overview's progress shows
// them.
QString formatThousands(std::int64_t value);

}  // namespace zelk
