#pragma once
// The plain gallery: "AI GENERATION GALLERY" over a grid of output tiles (or
// "No generation outputs yet."). It shows the items it is given and calls
// an action with the item whose button was pressed; a button without an
// action is disabled.
#include "features/ai/domain/generation_gallery_item.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QListView;
class QStackedWidget;

namespace zelk {

class GenerationGalleryModel;
class GenerationTileDelegate;

class AiGenerationGalleryScreen final : public QWidget {
  Q_OBJECT

 public:
  using ItemAction = std::function<void(const GenerationGalleryItem&)>;

  static constexpr int kMargin = 16;
  static constexpr int kNarrowBelow = 500;
  static constexpr int kTileWidth = 300;
  static constexpr int kNarrowTileWidth = 360;

  explicit AiGenerationGalleryScreen(std::vector<GenerationGalleryItem> items = {}, ItemAction onUseAsReference = {},
                                     ItemAction onCompare = {}, QWidget* parent = nullptr);

  void setItems(std::vector<GenerationGalleryItem> items);
  void setActions(ItemAction onUseAsReference, ItemAction onCompare);

  GenerationGalleryModel* model() const { return m_model; }
  QListView* grid() const { return m_grid; }
  // The size of one tile, without the space around it.
  QSize tileSize() const;
  // Where a tile's buttons are, in the grid's viewport.
  QRect useButtonRect(int row) const;
  QRect compareButtonRect(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateTiles();
  void updateKeptRows();

  ItemAction m_onUse;
  ItemAction m_onCompare;
  QStackedWidget* m_content;
  QLabel* m_empty;
  QListView* m_grid;
  GenerationGalleryModel* m_model;
  GenerationTileDelegate* m_delegate;
};

}  // namespace zelk
