#pragma once
// The one panel layout of the app (not one per project: the project's
// layout is swapped in when it is shown) and the operations that change it.
#include "core/state/notifier.h"
#include "features/workspace_contract/domain/layout_preset.h"
#include "features/workspace_contract/domain/panel_layout.h"

namespace zelk {

class LayoutController final : public Notifier<PanelLayout> {
 public:
  PanelLayout build() override { return PanelLayout::defaults(); }

  void toggleLeft();
  void toggleRight();
  // Nothing happens when the explorer is already collapsed.
  void collapseLeft();
  // Both collapse unless both already are; then both open. Which panel was
  // open before is not remembered.
  void toggleFocusMode();
  void setLeftWidth(double width);
  void setRightWidth(double width);
  // All six fields, unchanged.
  void applyPreset(const LayoutPreset& preset);
  // A project's stored layout, as read: only the project restore sets it
  // this way, without any clamping.
  void setLayout(const PanelLayout& layout);

 private:
  // Clamped to [176, leftWidth + rightWidth - 176] of the current state
  // (the upper bound at least 176), for either side.
  double clampWidth(double width) const;
};

inline const NotifierProvider<LayoutController> layoutProvider{"layoutProvider"};

}  // namespace zelk
