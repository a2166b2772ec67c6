/*
 * Places items in rows, starting a new row when the next item would pass the right edge. Measuring
 * and placing share arrange(), so the height reported for a width matches what setGeometry()
 * produces. The layout owns its items and deletes those still in it.
 */
#include "features/dashboard/presentation/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace zelk {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, ItemWidth itemWidth, QWidget* parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing), m_itemWidth(std::move(itemWidth)) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  for (QLayoutItem* item : m_items) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

// The caller owns the returned item.
QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
  m_items.erase(m_items.begin() + index);
  return item;
}

QSize FlowLayout::sizeHint() const {
  int width = 0;
  for (QLayoutItem* item : m_items) width += item->sizeHint().width() + m_horizontal;
  // Prefers a single row: widths of 100 and 50 with a spacing of 12 add up to 174, less the last
  // spacing 162.
  return {std::max(0, width - m_horizontal), heightForWidth(std::max(width, 1))};
}

QSize FlowLayout::minimumSize() const {
  int width = 0;
  for (QLayoutItem* item : m_items) width = std::max(width, m_itemWidth ? 0 : item->minimumSize().width());
  // The minimum height is 0 because the real one depends on the width.
  return {width, 0};
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  // -1 marks that items keep their own widths.
  const int fixedWidth = m_itemWidth ? std::max(0, m_itemWidth(rect.width())) : -1;
  int x = rect.x();
  int y = rect.y();
  int rowHeight = 0;
  bool any = false;
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const int width = fixedWidth >= 0 ? fixedWidth : std::min(item->sizeHint().width(), rect.width());
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    // The first item never wraps, however wide. In a width of 200 with spacing 12, an item of 120
    // puts the next at 132; 80 more makes 212, so it starts a new row.
    if (any && x + width > rect.x() + rect.width()) {
      x = rect.x();
      y += rowHeight + m_vertical;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(x, y, width, height));
    x += width + m_horizontal;
    rowHeight = std::max(rowHeight, height);
    any = true;
  }
  return any ? y + rowHeight - rect.y() : 0;
}

}  // namespace zelk
