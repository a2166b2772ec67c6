/*
 * Places child widgets in one column on a stack widget, which a graphics proxy shows in the view,
 * and gives the proxy a transform when the column is taller than the viewport. Resizes lay the
 * column out at once; added children, gap changes and layout requests of the stack are gathered
 * into one pass on the next turn of the event loop. Each pass measures the children, picks
 * stretch, placement or scale, sets the geometries and then the transform.
 */
#include "shared/widgets/fill_or_shrink.h"

#include "shared/widgets/proxy_stage.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QTimer>

#include <cmath>

namespace zelk {

namespace {

// Children whose height depends on their width are measured at the width they will get; the clamp
// applies the limits that setGeometry would enforce anyway, so the sum matches what is laid out.
int naturalHeight(const QWidget* child, int width) {
  const int height = child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
  return std::clamp(height, child->minimumHeight(), child->maximumHeight());
}

}  // namespace

FillOrShrink::FillOrShrink(double gap, QWidget* parent)
    : QGraphicsView(parent), m_gap(gap), m_stack(new QWidget), m_proxy(nullptr) {
  m_stack->setAttribute(Qt::WA_TranslucentBackground, true);
  m_stack->setAutoFillBackground(false);
  m_stack->installEventFilter(this);
  // The page behind shows through: the view only places its children.
  m_proxy = stageInView(this, m_stack, Qt::NoBrush);
}

FillOrShrink* FillOrShrink::fitBox(QWidget* child, Qt::Alignment anchor) {
  auto* box = new FillOrShrink(0);
  box->m_fills = false;
  box->m_anchor = anchor;
  box->addChild(child);
  return box;
}

void FillOrShrink::addChild(QWidget* child) {
  child->setParent(m_stack);
  // Changing the parent hides a widget, so it has to be shown again.
  child->show();
  m_children.push_back(child);
  scheduleRelayout();
}

void FillOrShrink::setGap(double gap) {
  // Written so that a NaN on either side counts as a change.
  if (gap == m_gap) return;
  m_gap = gap;
  scheduleRelayout();
}

void FillOrShrink::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  relayout();
}

bool FillOrShrink::eventFilter(QObject* watched, QEvent* event) {
  // A child whose content changed asks its parent, the stack, for a layout.
  if (watched == m_stack && event->type() == QEvent::LayoutRequest) scheduleRelayout();
  return QGraphicsView::eventFilter(watched, event);
}

void FillOrShrink::scheduleRelayout() {
  if (m_relayoutPending) return;
  m_relayoutPending = true;
  QTimer::singleShot(0, this, [this] {
    m_relayoutPending = false;
    relayout();
  });
}

void FillOrShrink::relayout() {
  const int width = viewport()->width();
  const int height = viewport()->height();
  scene()->setSceneRect(0, 0, width, height);
  if (m_children.empty() || width <= 0 || height <= 0) return;

  std::vector<int> heights;
  heights.reserve(m_children.size());
  double total = 0;
  for (QWidget* child : m_children) {
    heights.push_back(naturalHeight(child, width));
    total += heights.back();
  }
  // The early return for an empty list keeps size() - 1 from wrapping round.
  total += m_gap * double(m_children.size() - 1);

  // NaN (a NaN gap) also shrinks, as the comparison cannot say it fits.
  const bool fits = total <= height;
  double y = 0;
  if (fits) {
    m_scale = 1.0;
    if (m_fills) {
      // With heights 100 and 200, a gap of 10 and 400 to fill, total is 310 and the last child
      // grows by 90 to 290.
      heights.back() += static_cast<int>(std::floor(height - total));
    } else if (m_anchor & Qt::AlignVCenter) {
      y = std::floor((height - total) / 2);
    } else if (m_anchor & Qt::AlignBottom) {
      y = std::floor(height - total);
    }
  } else {
    // The same 310 in a height of 155 gives a scale of 0.5.
    m_scale = height / total;
  }

  for (std::size_t index = 0; index < m_children.size(); ++index) {
    const double gap = std::isfinite(m_gap) ? m_gap : 0.0;
    m_children[index]->setGeometry(0, static_cast<int>(std::lround(y)), width, heights[index]);
    y += heights[index] + gap;
  }
  const int stackHeight = std::max(height, static_cast<int>(std::ceil(y)));
  m_stack->setFixedSize(width, stackHeight);
  m_proxy->setGeometry(QRectF(0, 0, width, stackHeight));

  QTransform shrink;
  if (m_scale != 1.0) {
    const double spareWidth = width * (1 - m_scale);
    const double spareHeight = m_fills ? 0.0 : height - total * m_scale;
    const double dx = (m_anchor & Qt::AlignLeft)    ? 0.0
                      : (m_anchor & Qt::AlignRight) ? spareWidth
                                                    : spareWidth / 2;
    const double dy = (m_anchor & Qt::AlignVCenter)  ? spareHeight / 2
                      : (m_anchor & Qt::AlignBottom) ? spareHeight
                                                     : 0.0;
    // Points are scaled first and then moved, so dx is in viewport pixels: at width 400 and scale
    // 0.5 the centred column spans 100 to 300.
    shrink.translate(dx, dy);
    shrink.scale(m_scale, m_scale);
  }
  m_proxy->setTransform(shrink);
}

}  // namespace zelk
