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
  // A space smaller than the design scrolls rather than shrinking the text.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (!m_bounded) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(m_stack->designSize().toSize());
  }
  relayout();
}

void PosterCanvas::setMinimumStretch(double stretch) {
  m_minimumStretch = std::clamp(stretch, 1.0, kMaxStretch);
  if (!m_bounded) setFixedSize(QSizeF(m_stack->designSize().width() * m_minimumStretch, m_stack->designSize().height()).toSize());
  relayout();
}

QSize PosterCanvas::sizeHint() const { return m_stack->designSize().toSize() / 2; }

QRectF PosterCanvas::drawnRect() const {
  const QRectF inScene = m_proxy->sceneTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_stack->size())));
  return viewportTransform().mapRect(inScene);
}

void PosterCanvas::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  relayout();
}

void PosterCanvas::relayout() {
  const QSizeF design = m_stack->designSize();
  // The whole space, as if no scroll bar took any of it: a poster that fits
  // there needs none.
  const QSizeF whole = maximumViewportSize();
  if (!m_bounded || whole.isEmpty()) {
    scene()->setSceneRect(QRectF(QPointF(0, 0), viewport()->size()));
    m_stack->setStretch(m_minimumStretch);
    m_scale = 1.0;
    m_proxy->setTransform(QTransform());
    return;
  }
  double stretch = std::max(stretchFor(whole, design), m_minimumStretch);
  double scale = std::min(whole.width() / (design.width() * stretch), whole.height() / design.height());
  QSizeF offered = whole;
  if (scale < kMinScale) {
    // Scrolls: laid out for the space a scroll bar leaves, as wide as it
    // allows.
    scale = kMinScale;
    offered = viewport()->size();
    stretch = std::clamp(offered.width() / (design.width() * scale), m_minimumStretch, kMaxStretch);
  }
  m_stack->setStretch(stretch);
  m_scale = scale;
  // The stack on whole pixels may pass the space by a pixel; that is no
  // reason to scroll.
  const QSizeF drawn = QSizeF(m_stack->size()) * scale;
  const QSizeF room(drawn.width() <= offered.width() + 1 ? offered.width() : drawn.width(),
                    drawn.height() <= offered.height() + 1 ? offered.height() : drawn.height());
  const double dx = std::max(0.0, (offered.width() - drawn.width()) / 2);
  const double dy = std::max(0.0, (offered.height() - drawn.height()) / 2);
  // A poster that fits takes no more than the viewport, so scroll bars left
  // from a smaller space go.
  scene()->setSceneRect(offered == whole ? QRectF(QPointF(0, 0), viewport()->size()) : QRectF(QPointF(0, 0), room));
  QTransform fit;
  fit.translate(dx, dy);
  fit.scale(scale, scale);
  m_proxy->setTransform(fit);
}

}  // namespace zelk
