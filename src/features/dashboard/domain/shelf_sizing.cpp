/*
 * Sizes covers by height, then counts how many fit. For 500 by 184: covers 100 wide, floor(512 /
 * 112) = 4; the last needs no gap after it.
 */
#include "features/dashboard/domain/shelf_sizing.h"

#include <algorithm>
#include <cmath>

namespace zelk {

ShelfSizing ShelfSizing::compute(double width, double height) {
  ShelfSizing sizing;
  const double coverSpace = std::max(height - kCaptionSpace, 0.0);
  sizing.bookWidth = std::clamp(coverSpace * 2 / 3, kMinBookWidth, kMaxBookWidth);
  sizing.count = std::max(1, static_cast<int>(std::floor((width + kGap) / (kGap + sizing.bookWidth))));
  sizing.slotWidth = std::min(sizing.bookWidth, width);
  return sizing;
}

}  // namespace zelk
