/*
 * Flows items into rows. One routine, arrange(), both measures and places, so the height reported
 * for a width agrees with what setGeometry() lays out in it. heightForWidth() makes the same walk
 * without moving an item. The layout owns its items until takeAt() hands one to the caller.
 */
#include "shared/widgets/wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace zelk {

WrapLayout::WrapLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  // Deletes the layout items only; a QWidgetItem does not own its widget.
  for (QLayoutItem* item : m_items) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* WrapLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = m_items[std::size_t(index)];
  m_items.erase(m_items.begin() + index);
  return item;
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// The widest and tallest minimums, plus margins: 80x20 and 50x30 give 80x30, wide enough for one
// item per row.
QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapLayout::sizeHint() const { return minimumSize(); }

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Hidden widgets are skipped, so they leave no gap. QRect::right() is one less than the true edge,
// hence the + 1 below: in an area 100 wide with spacing 8, an item 32 wide after one of 60 ends at
// exactly 100 and stays, while one of 33 wraps.
int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : m_items) {
    if (item->widget() != nullptr && item->widget()->isHidden()) continue;
    const QSize size = item->sizeHint();
    // The first item of a row stays even when it is wider than the area.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + m_vertical;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + m_horizontal;
    rowHeight = std::max(rowHeight, size.height());
  }
  const QMargins margins = contentsMargins();
  return y + rowHeight - rect.y() + margins.bottom();
}

}  // namespace zelk
