/*
 * Hosts the inspector's content in a FillOrShrink that does the fitting, and finds the real window
 * behind content embedded in a graphics scene.
 */
#include "features/inspector/presentation/inspector_fit.h"

#include "shared/widgets/fill_or_shrink.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QVBoxLayout>

namespace zelk {

InspectorFit::InspectorFit(QWidget* child, QWidget* parent)
    : QWidget(parent), m_fill(new FillOrShrink(0, this)), m_child(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_fill);
  m_fill->addChild(child);
}

double InspectorFit::scaleFactor() const { return m_fill->scaleFactor(); }

void InspectorFit::relayout() { m_fill->relayout(); }

QWidget* inspectorHostOf(QWidget* widget) {
  QWidget* top = widget ? widget->window() : nullptr;
  // Each pass steps from an embedded window to the window of the scene's first view. A proxy
  // without a scene or view ends the climb at the window reached so far.
  while (top != nullptr && top->graphicsProxyWidget() != nullptr) {
    const QGraphicsScene* scene = top->graphicsProxyWidget()->scene();
    if (scene == nullptr || scene->views().isEmpty()) break;
    top = scene->views().constFirst()->window();
  }
  return top;
}

}  // namespace zelk
