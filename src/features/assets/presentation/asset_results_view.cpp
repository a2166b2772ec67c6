#include "features/assets/presentation/asset_results_view.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelk {

void AssetResultsModel::setItems(std::span<const SearchableAssetRef> items) {
  const bool grew = items.size() >= m_items.size() && std::equal(m_items.begin(), m_items.end(), items.begin());
  if (grew) {
    if (items.size() == m_items.size()) return;
    beginInsertRows({}, static_cast<int>(m_items.size()), static_cast<int>(items.size()) - 1);
    m_items.insert(m_items.end(), items.begin() + static_cast<std::ptrdiff_t>(m_items.size()), items.end());
    endInsertRows();
    return;
  }
  beginResetModel();
  m_items.assign(items.begin(), items.end());
  endResetModel();
}

const SearchableAsset* AssetResultsModel::assetAt(int row) const {
  if (row < 0 || row >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<std::size_t>(row)].get();
}

int AssetResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant AssetResultsModel::data(const QModelIndex& index, int role) const {
  const SearchableAsset* asset = assetAt(index.row());
  if (asset == nullptr) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return asset->name;
  if (role == kAssetRole) return asset->id;
  return {};
}

QString assetKindIconName(AssetType kind) {
  switch (kind) {
    case AssetType::character: return QStringLiteral("asset_person");
    case AssetType::wardrobe: return QStringLiteral("asset_checkroom");
    case AssetType::weapon: return QStringLiteral("asset_shield");
    case AssetType::armor: return QStringLiteral("asset_shield_moon");
    case AssetType::accessory: return QStringLiteral("asset_diamond");
    case AssetType::environment: return QStringLiteral("asset_landscape");
    case AssetType::story: return QStringLiteral("asset_menu_book");
    case AssetType::scene: return QStringLiteral("asset_movie");
    case AssetType::aiGeneration: return QStringLiteral("asset_auto_awesome");
    default: return QStringLiteral("asset_category");
  }
}

int AssetResultsDelegate::rowHeight(AssetViewMode mode) {
  return mode == AssetViewMode::compact ? kCompactThumbnail + 4 : kListThumbnail + 8;
}

int AssetResultsDelegate::tileWidthFor(int width) {
  const int inner = std::max(1, width - 2 * kGap);
  const int columns = std::max(1, (inner + kGap + kMaxTileWidth + kGap - 1) / (kMaxTileWidth + kGap));
  return std::max(1, std::min(kMaxTileWidth, (inner - (columns - 1) * kGap) / columns));
}

QSize AssetResultsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  if (m_mode == AssetViewMode::grid) return {m_tileWidth, kTileHeight};
  return {option.rect.width(), rowHeight(m_mode)};
}

void AssetResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* model = qobject_cast<const AssetResultsModel*>(index.model());
  const SearchableAsset* asset = model ? model->assetAt(index.row()) : nullptr;
  if (asset == nullptr) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (m_mode == AssetViewMode::grid) {
    paintTile(*painter, option.rect, *asset);
  } else {
    paintRow(*painter, option.rect, *asset);
  }
  painter->restore();
}

namespace {

// The kind's icon centred at 0.55 of the side, or 48 when the side is open.
// A remote thumbnail is never fetched: the results contact no host.
void paintThumbnail(QPainter& painter, const QRect& area, const SearchableAsset& asset, int side, qreal ratio) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const int icon = side > 0 ? static_cast<int>(side * 0.55) : 48;
  const QPixmap pixmap = ZelkIcons::pixmap(assetKindIconName(asset.kind), icon, palette.textMuted, ratio);
  const QRect target(area.center().x() - icon / 2, area.center().y() - icon / 2, icon, icon);
  painter.drawPixmap(target, pixmap);
}

}  // namespace

void AssetResultsDelegate::paintTile(QPainter& painter, const QRect& rect, const SearchableAsset& asset) const {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QRectF card = QRectF(rect).adjusted(1, 1, -1, -1);
  const bool highlighted = m_highlighted && m_highlighted(asset);
  painter.setPen(QPen(highlighted ? palette.accent : Qt::transparent, 2));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(card, 8, 8);

  const QFontMetrics metrics(painter.font());
  const int footer = metrics.height() + 20;
  const QRect picture(rect.left() + 2, rect.top() + 2, rect.width() - 4, rect.height() - footer - 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.surfaceAlt);
  QPainterPath top;
  top.addRoundedRect(QRectF(picture), 7, 7);
  painter.drawPath(top);
  paintThumbnail(painter, picture, asset, 0, ratio);

  QRect text(rect.left() + 10, picture.bottom() + 10, rect.width() - 20, metrics.height());
  if (asset.favorite) {
    const QRect star(text.right() - 16, text.center().y() - 8, 16, 16);
    painter.drawPixmap(star, ZelkIcons::pixmap(QStringLiteral("asset_star_rounded"), 16, palette.warning, ratio));
    text.setRight(star.left() - 4);
  }
  painter.setPen(palette.textPrimary);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(asset.name, Qt::ElideRight, text.width()));
}

void AssetResultsDelegate::paintRow(QPainter& painter, const QRect& rect, const SearchableAsset& asset) const {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (m_highlighted && m_highlighted(asset)) {
    QColor fill = palette.accent;
    fill.setAlpha(0x30);
    painter.fillRect(rect, fill);
  }
  const bool compact = m_mode == AssetViewMode::compact;
  const int side = compact ? kCompactThumbnail : kListThumbnail;
  const QRect thumbnail(rect.left() + 16, rect.center().y() - side / 2 + 1, side, side);
  paintThumbnail(painter, thumbnail, asset, side, ratio);

  QRect text(thumbnail.right() + 16, rect.top(), rect.right() - thumbnail.right() - 32, rect.height());
  if (asset.favorite) {
    const QRect star(text.right() - 18, rect.center().y() - 9, 18, 18);
    painter.drawPixmap(star, ZelkIcons::pixmap(QStringLiteral("asset_star_rounded"), 18, palette.warning, ratio));
    text.setRight(star.left() - 8);
  }
  const QFontMetrics metrics(painter.font());
  painter.setPen(palette.textPrimary);
  if (compact) {
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(asset.name, Qt::ElideRight, text.width()));
    return;
  }
  const int lines = metrics.height() * 2 + 2;
  const QRect title(text.left(), text.center().y() - lines / 2, text.width(), metrics.height());
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(asset.name, Qt::ElideRight, title.width()));
  const QString subtitle = assetTypeName(asset.kind) + QStringLiteral(" · ") + asset.tags.join(QStringLiteral(", "));
  painter.setPen(palette.textSecondary);
  painter.drawText(title.translated(0, metrics.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(subtitle, Qt::ElideRight, title.width()));
}

}  // namespace zelk
