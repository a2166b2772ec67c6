/*
 * Feeds gallery items to an icon-mode list view and keeps the tile size and the kept images in
 * step with it. The model holds the items, the delegate signals button presses by row, and the
 * screen turns that row into an item for the stored action. Changes of items, width or scroll
 * position end in updateTiles, updateKeptRows or both; the cell size has to be set first, because
 * the kept rows are counted from it.
 */
#include "features/ai/presentation/ai_generation_gallery_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"
#include "features/ai/presentation/generation_gallery_model.h"
#include "features/ai/presentation/generation_tile_delegate.h"

#include <QLabel>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

constexpr int kHalfGap = GenerationTileDelegate::kGap / 2;

}  // namespace

AiGenerationGalleryScreen::AiGenerationGalleryScreen(std::vector<GenerationGalleryItem> items,
                                                     ItemAction onUseAsReference, ItemAction onCompare,
                                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ai-generation-gallery-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ZelkAppBar(QStringLiteral("AI GENERATION GALLERY")));

  m_content = new QStackedWidget;
  m_empty = new QLabel(QStringLiteral("No generation outputs yet."));
  m_empty->setObjectName(QStringLiteral("ai-gallery-empty"));
  m_empty->setAlignment(Qt::AlignCenter);
  setTextRole(m_empty, ZelkTextRole::bodyLarge);
  m_content->addWidget(m_empty);

  // Each tile keeps half the gap around itself, so the grid's own margin is
  // the rest of the page margin.
  auto* gridPage = new QWidget;
  auto* gridColumn = new QVBoxLayout(gridPage);
  gridColumn->setContentsMargins(kMargin - kHalfGap, kMargin - kHalfGap, kMargin - kHalfGap, 0);
  m_model = new GenerationGalleryModel(this);
  m_delegate = new GenerationTileDelegate(this);
  m_grid = new QListView;
  m_grid->setObjectName(QStringLiteral("ai-gallery-grid"));
  m_grid->setViewMode(QListView::IconMode);
  m_grid->setMovement(QListView::Static);
  m_grid->setResizeMode(QListView::Adjust);
  m_grid->setUniformItemSizes(true);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setFrameShape(QFrame::NoFrame);
  m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_grid->verticalScrollBar()->setSingleStep(24);
  m_grid->setModel(m_model);
  m_grid->setItemDelegate(m_delegate);
  m_grid->setStyleSheet(QStringLiteral("QListView#ai-gallery-grid { background: transparent; border: none; }"));
  m_grid->viewport()->setAutoFillBackground(false);
  // The viewport can change width without the screen doing so, for example when the scroll bar
  // appears, so its own resize events are watched as well.
  m_grid->viewport()->installEventFilter(this);
  gridColumn->addWidget(m_grid);
  m_content->addWidget(gridPage);
  column->addWidget(m_content, 1);

  connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateKeptRows(); });
  // The row is checked against the current model before itemAt, and m_onUse is read at the press,
  // so actions replaced through setActions need no new connection.
  connect(m_delegate, &GenerationTileDelegate::useAsReferenceRequested, this, [this](int row) {
    if (m_onUse && row >= 0 && row < m_model->rowCount()) m_onUse(m_model->itemAt(row));
  });
  connect(m_delegate, &GenerationTileDelegate::compareRequested, this, [this](int row) {
    if (m_onCompare && row >= 0 && row < m_model->rowCount()) m_onCompare(m_model->itemAt(row));
  });
  // Both calls need the model, delegate and grid made above, so they stay last.
  setActions(std::move(onUseAsReference), std::move(onCompare));
  setItems(std::move(items));
}

void AiGenerationGalleryScreen::setItems(std::vector<GenerationGalleryItem> items) {
  m_model->setItems(std::move(items));
  // Page 0 is the empty text and page 1 the grid, by the order of addWidget in the constructor.
  m_content->setCurrentIndex(m_model->rowCount() == 0 ? 0 : 1);
  updateTiles();
  updateKeptRows();
}

void AiGenerationGalleryScreen::setActions(ItemAction onUseAsReference, ItemAction onCompare) {
  m_onUse = std::move(onUseAsReference);
  m_onCompare = std::move(onCompare);
  // An empty function converts to false, which turns its button off; the repaint below makes the
  // change visible.
  m_delegate->setActionsEnabled(static_cast<bool>(m_onUse), static_cast<bool>(m_onCompare));
  m_grid->viewport()->update();
}

QSize AiGenerationGalleryScreen::tileSize() const {
  return m_grid->gridSize() - QSize(GenerationTileDelegate::kGap, GenerationTileDelegate::kGap);
}

// Runs the delegate's own layout on the row's visual rectangle, so the result follows scrolling
// and the current cell size.
QRect AiGenerationGalleryScreen::useButtonRect(int row) const {
  return GenerationTileDelegate::layout(m_grid->visualRect(m_model->index(row)), m_grid->font()).useButton;
}

QRect AiGenerationGalleryScreen::compareButtonRect(int row) const {
  return GenerationTileDelegate::layout(m_grid->visualRect(m_model->index(row)), m_grid->font()).compareButton;
}

void AiGenerationGalleryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateTiles();
}

bool AiGenerationGalleryScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
    updateTiles();
    updateKeptRows();
  }
  return QWidget::eventFilter(watched, event);
}

void AiGenerationGalleryScreen::updateTiles() {
  // The icon layout keeps room for a scroll bar that is not shown yet, and
  // wraps a row of cells exactly as wide as what is left.
  const int scrollBar =
      m_grid->verticalScrollBar()->isVisible() ? 0 : m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int available = std::max(1, m_grid->viewport()->width() - scrollBar - 1);
  // The largest tile follows the width of the whole body.
  const int largest = (width() >= kNarrowBelow ? kTileWidth : kNarrowTileWidth) + GenerationTileDelegate::kGap;
  // Rounding up keeps cells at or below the largest size. If the gap were 12, 1000 available
  // pixels and a largest cell of 312 would give 4 columns of 250, so tiles 238 wide.
  const int columns = std::max(1, static_cast<int>(std::ceil(double(available) / largest)));
  const QSize grid(available / columns, GenerationTileDelegate::kTileHeight + GenerationTileDelegate::kGap);
  // Setting the grid size lays the view out again and may resize the viewport, which leads back
  // here; the comparison ends that round.
  if (grid != m_grid->gridSize()) m_grid->setGridSize(grid);
}

void AiGenerationGalleryScreen::updateKeptRows() {
  const QSize cell = m_grid->gridSize();
  if (m_model->rowCount() == 0 || !cell.isValid() || cell.isEmpty()) {
    // A last row before the first means an empty range, and returning here also avoids dividing by
    // a zero cell size.
    m_model->keepRows(0, -1);
    return;
  }
  const int columns = std::max(1, m_grid->viewport()->width() / cell.width());
  const int top = m_grid->verticalScrollBar()->value();
  const int bottom = top + m_grid->viewport()->height();
  // A line above and below, so that a tile a few pixels out of view keeps
  // its image while scrolling back and forth.
  const int firstLine = std::max(0, top / cell.height() - 1);
  const int lastLine = bottom / cell.height() + 1;
  m_model->keepRows(firstLine * columns, std::min(m_model->rowCount() - 1, (lastLine + 1) * columns - 1));
}

}  // namespace zelk
