#pragma once
// The two layouts most preview screens share: panes side by side from a
// breakpoint of the available width, one scrolling column below it.
#include "shared/widgets/preview/breakpoint_view.h"

#include <QMargins>
#include <QString>

#include <functional>
#include <vector>

namespace zelk {

struct PreviewPane {
  // Builds the pane for the wide or the narrow layout. Without it the pane is
  // an empty space of the wide layout and absent from the narrow one.
  std::function<QWidget*(bool wide)> build;
  // Wide: a fixed width, or 0 for a share of what is left.
  int width = 0;
  int stretch = 1;
};

struct PreviewPanesLayout {
  // The layouts are named name + "-wide" and name + "-narrow".
  QString name;
  int breakpoint = 900;
  int gap = 24;
  // Wide panes aligned at their tops in a scrolling row; otherwise they fill
  // the height.
  bool wideScrolls = false;
  QMargins margins = QMargins(16, 16, 16, 16);
};

BreakpointView* previewPanes(PreviewPanesLayout layout, std::vector<PreviewPane> panes);

}  // namespace zelk
