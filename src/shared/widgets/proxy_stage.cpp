/*
 * Strips a graphics view down to a bare surface and embeds a live widget in a scene made for it,
 * returning the proxy that stands for the widget there.
 */
#include "shared/widgets/proxy_stage.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace zelk {

QGraphicsProxyWidget* stageInView(QGraphicsView* view, QWidget* content, const QBrush& background) {
  view->setFrameShape(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  view->setBackgroundBrush(background);
  // The view's style and its viewport's own fill both have to go, or they would cover what lies
  // behind.
  if (background.style() == Qt::NoBrush) {
    view->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    view->viewport()->setAutoFillBackground(false);
  }
  // setScene() takes no ownership, so the view is made the scene's parent and deletes it.
  auto* scene = new QGraphicsScene(view);
  view->setScene(scene);
  return scene->addWidget(content);
}

}  // namespace zelk
