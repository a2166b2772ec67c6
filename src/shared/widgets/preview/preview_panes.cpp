/*
 * Turns a list of pane builders into a view that builds a row or a scrolling column by width. The
 * builders are copied into the callback because BreakpointView runs it again at each crossing or
 * rebuild, and fresh widgets are needed then.
 */
#include "shared/widgets/preview/preview_panes.h"

#include "shared/widgets/preview/preview_parts.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* wideRow(const PreviewPanesLayout& layout, const std::vector<PreviewPane>& panes) {
  auto* row = new QWidget;
  auto* box = new QHBoxLayout(row);
  // In a scrolling row the margins go to the column around it, so they are not applied twice.
  box->setContentsMargins(layout.wideScrolls ? QMargins() : layout.margins);
  box->setSpacing(layout.gap);
  const Qt::Alignment align = layout.wideScrolls ? Qt::AlignTop : Qt::Alignment();
  for (const PreviewPane& pane : panes) {
    if (!pane.build) {
      box->addStretch(pane.stretch);
      continue;
    }
    QWidget* widget = pane.build(true);
    if (pane.width > 0) widget->setFixedWidth(pane.width);
    // A fixed pane takes no share; panes with stretch 1 and 2 divide the remaining width about one
    // to two.
    box->addWidget(widget, pane.width > 0 ? 0 : pane.stretch, align);
  }
  if (!layout.wideScrolls) return row;
  QScrollArea* scroll = scrollingColumn({row}, 0, layout.margins);
  return scroll;
}

}  // namespace

BreakpointView* previewPanes(PreviewPanesLayout layout, std::vector<PreviewPane> panes) {
  return new BreakpointView(layout.breakpoint, [layout, panes](bool wide) -> QWidget* {
    QWidget* shown = nullptr;
    if (wide) {
      shown = wideRow(layout, panes);
    } else {
      std::vector<QWidget*> children;
      for (const PreviewPane& pane : panes) {
        if (pane.build) children.push_back(pane.build(false));
      }
      shown = scrollingColumn(std::move(children), layout.gap, layout.margins);
    }
    shown->setObjectName(layout.name + (wide ? QStringLiteral("-wide") : QStringLiteral("-narrow")));
    return shown;
  });
}

}  // namespace zelk
