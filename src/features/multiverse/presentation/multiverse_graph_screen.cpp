/*
 * Stacks a zoom bar above a group of pills, one for each name in kNodes. The group is a wrapping
 * row held in the centre, with no lines drawn between the pills. The two parts are built
 * separately and share no state, so the slider has no effect on the pills.
 */
#include "features/multiverse/presentation/multiverse_graph_screen.h"

#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr const char* kNodes[] = {"Primary Canon", "Alpha Branch", "Omega Branch", "Crossover Hub"};
constexpr int kZoomSteps = 100;
constexpr int kNodeGap = 16;

QWidget* zoomBar() {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("multiverse-zoom"));
  slider->setRange(0, kZoomSteps);
  // Set before the handler is connected, so this first change does not trigger it. Later, a drag
  // to 40 makes the handler set 100, which signals once more; setting 100 again changes nothing,
  // and the chain ends there.
  slider->setValue(kZoomSteps);
  // The zoom is not wired to anything: the thumb goes back to the maximum.
  QObject::connect(slider, &QSlider::valueChanged, slider, [slider] { slider->setValue(kZoomSteps); });
  QWidget* bar = plainRow({bodyText(QStringLiteral("Zoom")), previewIcon(QStringLiteral("zoom_out")), slider,
                           previewIcon(QStringLiteral("zoom_in"))},
                          {0, 0, 1, 0}, 12);
  bar->layout()->setContentsMargins(16, 12, 16, 12);
  return bar;
}

QWidget* graph() {
  auto* nodes = new QWidget;
  nodes->setObjectName(QStringLiteral("multiverse-graph-nodes"));
  auto* wrap = new WrapLayout(kNodeGap, kNodeGap, nodes);
  wrap->setContentsMargins(0, 0, 0, 0);
  // Starts one gap below zero because each node adds a gap and the last one needs none. Four nodes
  // of 100 px would give -16 + 4 × 116 = 448, which is 400 plus three gaps.
  int oneRow = -kNodeGap;
  for (const char* name : kNodes) {
    QWidget* node = accentPill(QString::fromUtf8(name), primaryTextRole, true, 20);
    wrap->addWidget(node);
    oneRow += node->sizeHint().width() + kNodeGap;
  }
  // Centred in the free space: as wide as one row of nodes, wrapping when
  // the page is narrower.
  nodes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  nodes->setMaximumWidth(oneRow);
  auto* area = new QWidget;
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The large factor gives the nodes nearly all the width until they reach their maximum; beyond
  // that, the two stretches split the rest evenly.
  row->addWidget(nodes, 100);
  row->addStretch(1);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  return area;
}

}  // namespace

MultiverseGraphScreen::MultiverseGraphScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MultiverseGraphScreen"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(zoomBar());
  // The graph fills the page below the zoom bar.
  column->addWidget(graph(), 1);
  installPreviewPage(this, {QStringLiteral("Multiverse Graph"), body});
}

}  // namespace zelk
