/*
 * Places cards of equal size in rows, with a column count that follows the width. cellFor() is the
 * one source of cell size and columns: heightForWidth() uses it to tell the layout the height and
 * place() to set the cards, so the two agree.
 */
#include "features/projects/presentation/project_grid.h"

#include <algorithm>
#include <cmath>

namespace zelk {

ProjectGrid::ProjectGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("project-grid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag a layout would not ask heightForWidth().
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int ProjectGrid::columnsFor(int width) {
  if (width >= 1600) return 4;
  if (width >= 1100) return 3;
  if (width >= 700) return 2;
  return 1;
}

void ProjectGrid::addCard(QWidget* card) {
  card->setParent(this);
  m_cards.push_back(card);
  // setParent() hides a widget, so the card must be shown again. place() follows because
  // updateGeometry() alone moves no card.
  card->show();
  updateGeometry();
  place();
}

ProjectGrid::Cell ProjectGrid::cellFor(int width) const {
  const int columns = columnsFor(width);
  // Three columns have two gaps, taken off before dividing. The division leaves up to columns - 1
  // pixels unused at the right, and max() keeps a width smaller than the gaps from giving a
  // negative cell.
  const int cellWidth = std::max(0, (width - (columns - 1) * kSpacing) / columns);
  return {cellWidth, static_cast<int>(std::lround(cellWidth / kAspectRatio)), columns};
}

int ProjectGrid::heightForWidth(int width) const {
  if (m_cards.empty()) return 0;
  const Cell cell = cellFor(width);
  // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows, with 2 gaps between them.
  const int rows = (static_cast<int>(m_cards.size()) + cell.columns - 1) / cell.columns;
  return rows * cell.height + (rows - 1) * kSpacing;
}

QSize ProjectGrid::sizeHint() const { return {700, heightForWidth(700)}; }

QSize ProjectGrid::minimumSizeHint() const { return {200, 0}; }

void ProjectGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ProjectGrid::place() {
  const Cell cell = cellFor(width());
  for (std::size_t index = 0; index < m_cards.size(); ++index) {
    // Fills row by row: index 5 in 3 columns is row 1, column 2.
    const int row = static_cast<int>(index) / cell.columns;
    const int column = static_cast<int>(index) % cell.columns;
    m_cards[index]->setGeometry(column * (cell.width + kSpacing), row * (cell.height + kSpacing), cell.width,
                                cell.height);
  }
}

}  // namespace zelk
