/*
 * Holds two token counts and a cost, starting at zero and compared field by field.
 */
#pragma once
#include <cstdint>

namespace zelk {

struct AiUsageTotals {
  std::int64_t promptTokens = 0;
  std::int64_t completionTokens = 0;
  double cost = 0;
  bool operator==(const AiUsageTotals&) const = default;
};

}  // namespace zelk
