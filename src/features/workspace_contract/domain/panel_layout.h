#pragma once
// How the two side panels of the workspace are arranged: their widths and
// whether each is collapsed to a strip. The centre takes what is left.
// `splitRatio` and `activeTabIndex` are only carried along and stored.
#include <cstddef>
#include <optional>

namespace zelk {

struct PanelLayout {
  // The lower bound of every width set through the layout controller.
  static constexpr double kMinPanelWidth = 176;

  double leftWidth = 200;
  double rightWidth = 280;
  bool leftCollapsed = false;
  bool rightCollapsed = true;
  double splitRatio = 0.5;
  int activeTabIndex = 0;

  // Explorer open at 200, inspector collapsed (280 once opened).
  static PanelLayout defaults() { return {}; }

  // Both panels collapsed.
  bool isFocusMode() const { return leftCollapsed && rightCollapsed; }

  struct Changes {
    std::optional<double> leftWidth{};
    std::optional<double> rightWidth{};
    std::optional<bool> leftCollapsed{};
    std::optional<bool> rightCollapsed{};
  };
  // A copy with the given fields replaced; the split ratio and the tab
  // index always stay.
  PanelLayout copyWith(const Changes& changes) const;

  std::size_t hash() const;
  friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

}  // namespace zelk
