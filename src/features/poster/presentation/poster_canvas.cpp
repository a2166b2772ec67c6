#include "features/poster/presentation/poster_canvas.h"

#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_style.h"
#include "shared/widgets/proxy_stage.h"

#include <QGraphicsProxyWidget>

#include <algorithm>

namespace zelk {

double PosterCanvas::stretchFor(QSizeF offered, QSizeF design) {
  if (offered.isEmpty() || design.isEmpty()) return 1.0;
  const double stretch = (offered.width() / offered.height()) / (design.width() / design.height());
  return std::clamp(stretch, 1.0, kMaxStretch);
}

PosterCanvas::PosterCanvas(PosterStack* stack, bool bounded, QWidget* parent)
    : QGraphicsView(parent), m_stack(stack), m_bounded(bounded) {
  setObjectName(QStringLiteral("poster-canvas"));
  m_proxy = stageInView(this, m_stack, poster::kCanvas);
  if (!m_bounded) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(m_stack->designSize().toSize());
  }
  relayout();
}

QSize PosterCanvas::sizeHint() const { return m_stack->designSize().toSize() / 2; }

QRectF PosterCanvas::drawnRect() const {
  return m_proxy->sceneTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_stack->size())));
}

void PosterCanvas::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  relayout();
}

void PosterCanvas::relayout() {
  const QSizeF design = m_stack->designSize();
  const QSizeF offered = viewport()->size();
  scene()->setSceneRect(QRectF(QPointF(0, 0), offered));
  if (!m_bounded || offered.isEmpty()) {
    m_stack->setStretch(1.0);
    m_scale = 1.0;
    m_proxy->setTransform(QTransform());
    return;
  }
  const double stretch = stretchFor(offered, design);
  m_stack->setStretch(stretch);
  const QSizeF laid(design.width() * stretch, design.height());
  m_scale = std::min(offered.width() / laid.width(), offered.height() / laid.height());
  const double dx = (offered.width() - laid.width() * m_scale) / 2;
  const double dy = (offered.height() - laid.height() * m_scale) / 2;
  QTransform fit;
  fit.translate(dx, dy);
  fit.scale(m_scale, m_scale);
  m_proxy->setTransform(fit);
}

}  // namespace zelk
