/*
 * Copies a layout with selected fields replaced and hashes it over the same six fields that
 * equality compares.
 */
#include "features/workspace_contract/domain/panel_layout.h"

#include <functional>

namespace zelk {

PanelLayout PanelLayout::copyWith(const Changes& changes) const {
  PanelLayout next = *this;
  // Tests whether a value was given, not what it is, so a width of 0 or a `false` is applied too.
  if (changes.leftWidth) next.leftWidth = *changes.leftWidth;
  if (changes.rightWidth) next.rightWidth = *changes.rightWidth;
  if (changes.leftCollapsed) next.leftCollapsed = *changes.leftCollapsed;
  if (changes.rightCollapsed) next.rightCollapsed = *changes.rightCollapsed;
  return next;
}

std::size_t PanelLayout::hash() const {
  std::size_t seed = 0;
  // Mixing in the running seed makes order count, so swapping the two widths normally changes the
  // hash.
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  // 0.0 and -0.0 are equal, so they must hash alike.
  const auto real = [](double value) { return std::hash<double>{}(value == 0 ? 0.0 : value); };
  mix(real(leftWidth));
  mix(real(rightWidth));
  mix(std::hash<bool>{}(leftCollapsed));
  mix(std::hash<bool>{}(rightCollapsed));
  mix(real(splitRatio));
  mix(std::hash<int>{}(activeTabIndex));
  return seed;
}

}  // namespace zelk
