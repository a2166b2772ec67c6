/*
 * Centres a column of limited width and gives it the height its contents need at that width. No
 * layout manages the inner widget; place() sets its geometry after a resize or when its contents
 * ask for a new layout.
 */
#include "design_system/zelk_centred_column.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

ZelkCentredColumn::ZelkCentredColumn(int maxWidth, int margin, QWidget* parent)
    : QWidget(parent), m_maxWidth(maxWidth), m_margin(margin), m_content(new QWidget(this)) {
  m_column = new QVBoxLayout(m_content);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  // Layout requests from inside the column arrive at m_content, so they are watched there.
  m_content->installEventFilter(this);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Tells parent layouts to ask heightForWidth(), as wrapped text grows taller when narrower.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// With a maximum of 600 and a margin of 24, a width of 1000 gives 600, 500 gives 452 and 40 gives
// 0.
int ZelkCentredColumn::contentWidth(int width) const { return std::max(0, std::min(m_maxWidth, width - 2 * m_margin)); }

int ZelkCentredColumn::contentHeight(int width) const {
  // -1 stands for no width-dependent height, and the plain size hint is used instead.
  const int forWidth = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : -1;
  return forWidth >= 0 ? forWidth : m_column->totalSizeHint().height();
}

int ZelkCentredColumn::heightForWidth(int width) const {
  return contentHeight(contentWidth(width)) + 2 * m_margin;
}

QSize ZelkCentredColumn::sizeHint() const {
  const int width = m_maxWidth + 2 * m_margin;
  return {width, heightForWidth(width)};
}

QSize ZelkCentredColumn::minimumSizeHint() const {
  const int width = m_column->totalMinimumSize().width() + 2 * m_margin;
  // Measured at the current width when that is larger, so a wide column does not claim the height
  // of a narrow one.
  return {width, heightForWidth(std::max(width, this->width()))};
}

void ZelkCentredColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool ZelkCentredColumn::eventFilter(QObject* watched, QEvent* event) {
  // Text or visibility inside changed: the height at this width may differ.
  if (watched == m_content && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void ZelkCentredColumn::place() {
  const int width = contentWidth(this->width());
  const int height = contentHeight(width);
  const int x = (this->width() - width) / 2;
  // Content 300 high in 800 starts at 250; content too tall starts at the margin and runs past the
  // bottom.
  const int y = std::max(m_margin, (this->height() - height) / 2);
  m_content->setGeometry(x, y, width, height);
}

}  // namespace zelk
