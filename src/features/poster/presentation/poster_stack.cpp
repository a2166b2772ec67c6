/*
 * Keeps the rectangle of a placed child in design units and works out its widget geometry from
 * that and the current stretch, so repeated stretching does not add up rounding. A new stretch and
 * a plain resize both end in relayout, which also makes the backgrounds fill the stack.
 */
#include "features/poster/presentation/poster_stack.h"

#include "features/poster/presentation/poster_style.h"

#include <cmath>

namespace zelk {

QRectF posterPlacement(const QRectF& design, double stretch) {
  return QRectF(design.left() * stretch, design.top(), design.width() * stretch, design.height());
}

PosterStack::PosterStack(QSizeF designSize, QWidget* parent) : QWidget(parent), m_designSize(designSize) {
  setObjectName(QStringLiteral("poster-stack"));
  // The sheet is dark in either theme.
  QPalette sheet = palette();
  sheet.setColor(QPalette::Window, poster::kCanvas);
  setPalette(sheet);
  setAutoFillBackground(true);
  resize(m_designSize.toSize());
}

void PosterStack::place(QWidget* child, const QRectF& design) {
  child->setParent(this);
  m_placed.push_back({child, design});
  child->setGeometry(posterPlacement(design, m_stretch).toAlignedRect());
  child->show();
}

void PosterStack::addBackground(QWidget* child) {
  child->setParent(this);
  m_backgrounds.push_back(child);
  child->setGeometry(rect());
  // This puts the child beneath its siblings, so of two backgrounds the one added later lies
  // underneath.
  child->lower();
  child->show();
}

void PosterStack::setStretch(double stretch) {
  if (stretch == m_stretch) return;
  // Set before the size changes, because the resize event runs relayout, which reads it.
  m_stretch = stretch;
  setFixedSize(QSizeF(m_designSize.width() * stretch, m_designSize.height()).toSize());
  relayout();
  Q_EMIT stretchChanged(stretch);
}

void PosterStack::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PosterStack::relayout() {
  for (QWidget* background : m_backgrounds) background->setGeometry(rect());
  for (const Placed& placed : m_placed) {
    // Edges rounded, not the width, so neighbours keep their gaps exactly.
    const QRectF at = posterPlacement(placed.design, m_stretch);
    // At stretch 1.25 a child from 10 to 101 spans 12.5 to 126.25, so 13 to 126; a neighbour
    // starting at 101 also starts at 126.
    const int left = static_cast<int>(std::lround(at.left()));
    const int right = static_cast<int>(std::lround(at.right()));
    const int top = static_cast<int>(std::lround(at.top()));
    const int bottom = static_cast<int>(std::lround(at.bottom()));
    placed.child->setGeometry(left, top, right - left, bottom - top);
  }
}

}  // namespace zelk
