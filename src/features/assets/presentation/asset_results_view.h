#pragma once
// The asset library's results: one model over the paging controller's items
// and one delegate that paints grid tiles, list rows or compact rows, so no
// widget is made per asset.
#include "features/assets/domain/asset_view_mode.h"
#include "features/assets/domain/searchable_asset.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <span>

namespace zelk {

class AssetResultsModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kAssetRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  // A window that only grew over the same source keeps the rows shown (and
  // the scroll position); anything else starts the view again.
  void setItems(std::span<const SearchableAssetRef> items);
  const SearchableAsset* assetAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  SearchableAssetList m_items;
};

class AssetResultsDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kMaxTileWidth = 230;
  static constexpr int kTileHeight = 210;
  static constexpr int kGap = 12;
  static constexpr int kListThumbnail = 48;
  static constexpr int kCompactThumbnail = 32;

  explicit AssetResultsDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void setMode(AssetViewMode mode) { m_mode = mode; }
  AssetViewMode mode() const { return m_mode; }
  void setTileWidth(int width) { m_tileWidth = width; }
  int tileWidth() const { return m_tileWidth; }
  // Whether an asset is drawn highlighted (grid: multi-selection or current
  // selection; rows: multi-selection only).
  void setHighlight(std::function<bool(const SearchableAsset&)> highlighted) { m_highlighted = std::move(highlighted); }

  static int rowHeight(AssetViewMode mode);
  // The widest tile of at most kMaxTileWidth that fills `width` in columns
  // kGap apart with a kGap margin.
  static int tileWidthFor(int width);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintTile(QPainter& painter, const QRect& rect, const SearchableAsset& asset) const;
  void paintRow(QPainter& painter, const QRect& rect, const SearchableAsset& asset) const;

  AssetViewMode m_mode = AssetViewMode::grid;
  int m_tileWidth = kMaxTileWidth;
  std::function<bool(const SearchableAsset&)> m_highlighted;
};

// The icon drawn for an asset of a kind in the results.
QString assetKindIconName(AssetType kind);

}  // namespace zelk
