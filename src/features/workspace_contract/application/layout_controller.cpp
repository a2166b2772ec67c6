/*
 * Changes the panel layout by replacing the whole state with an edited copy; single widths pass
 * through clampWidth, while presets and stored layouts go in as they are.
 */
#include "features/workspace_contract/application/layout_controller.h"

#include <algorithm>

namespace zelk {

void LayoutController::toggleLeft() { setState(state().copyWith({.leftCollapsed = !state().leftCollapsed})); }

void LayoutController::toggleRight() { setState(state().copyWith({.rightCollapsed = !state().rightCollapsed})); }

void LayoutController::collapseLeft() {
  if (!state().leftCollapsed) setState(state().copyWith({.leftCollapsed = true}));
}

void LayoutController::toggleFocusMode() {
  // Decided once and given to both sides, so the panels end up alike even when only one was
  // collapsed.
  const bool collapse = !state().isFocusMode();
  setState(state().copyWith({.leftCollapsed = collapse, .rightCollapsed = collapse}));
}

void LayoutController::setLeftWidth(double width) { setState(state().copyWith({.leftWidth = clampWidth(width)})); }

void LayoutController::setRightWidth(double width) { setState(state().copyWith({.rightWidth = clampWidth(width)})); }

void LayoutController::applyPreset(const LayoutPreset& preset) { setState(preset.layout); }

void LayoutController::setLayout(const PanelLayout& layout) { setState(layout); }

double LayoutController::clampWidth(double width) const {
  constexpr double lower = PanelLayout::kMinPanelWidth;
  const PanelLayout current = state();
  // With widths 260 and 300 and the minimum of 176, the upper bound is 384, so a request for 500
  // gives 384.
  double upper = current.leftWidth + current.rightWidth - lower;
  // Also catches a bound that is not a number (a damaged stored width).
  if (!(upper >= lower)) upper = lower;
  // Written as a negated comparison so that a width that is not a number also ends at the minimum.
  if (!(width >= lower)) return lower;
  return std::min(width, upper);
}

}  // namespace zelk
