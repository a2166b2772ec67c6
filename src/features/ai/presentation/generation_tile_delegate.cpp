/*
 * Draws a gallery tile and answers clicks on its two buttons, which are painted text and not
 * widgets. paint() and editorEvent() both take their rectangles from layout(), so clicks match the
 * drawn labels as long as both pass the same cell and font. Painting also drives loading: asking
 * the model for a picture may start its decode, and the model signals the row once there is
 * something new to draw. A disabled button is drawn in the disabled colour and its clicks go to
 * the base class.
 */
#include "features/ai/presentation/generation_tile_delegate.h"

#include "core/images/cover_image_cache.h"
#include "core/images/image_fit.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"
#include "features/ai/presentation/generation_gallery_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zelk {

namespace {

constexpr int kPadding = 12;
constexpr int kIdLine = 22;
constexpr int kTypeLine = 18;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;
constexpr int kButtonPadding = 8;
constexpr int kRadius = 12;

const QString kBrokenImageIcon = QStringLiteral("ai_broken_image");
const QString kUseLabel = QStringLiteral("Use as Reference");
const QString kCompareLabel = QStringLiteral("Compare with Primary");

}  // namespace

GenerationTileDelegate::GenerationTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Only stores the flags; the view has to be repainted by the caller for the new colours to show.
void GenerationTileDelegate::setActionsEnabled(bool useAsReference, bool compare) {
  m_useEnabled = useAsReference;
  m_compareEnabled = compare;
}

GenerationTileDelegate::Layout GenerationTileDelegate::layout(const QRect& cell, const QFont& font) {
  Layout out;
  // Half the gap comes off each side, so the cards of two neighbouring cells lie the full 16
  // apart.
  out.card = cell.adjusted(kGap / 2, kGap / 2, -kGap / 2, -kGap / 2);
  const int width = out.card.width() - 2 * kPadding;
  const QFontMetrics metrics(textRoleFont(ZelkTextRole::labelLarge, font));
  const int useWidth = metrics.horizontalAdvance(kUseLabel) + 2 * kButtonPadding;
  const int compareWidth = metrics.horizontalAdvance(kCompareLabel) + 2 * kButtonPadding;
  // The buttons' padding may stick out 8 on both sides of the text column: a cell 316 wide gives a
  // card of 300, a column of 276 and 292 for both buttons and their gap.
  const bool sideBySide = useWidth + kButtonGap + compareWidth <= width + 2 * kButtonPadding;
  const int buttons = sideBySide ? kButtonHeight : 2 * kButtonHeight + kButtonGap;
  // In a card 330 high, buttons side by side make this 100 and leave 230 for the picture; stacked
  // ones make it 138 and leave 192. A card too short for its text gets a picture of height zero,
  // not a negative one.
  const int text = kPadding + kIdLine + kTypeLine + 6 + buttons + kPadding;
  out.picture = QRect(out.card.left(), out.card.top(), out.card.width(), std::max(0, out.card.height() - text));
  const int x = out.card.left() + kPadding;
  // QRect::bottom() is the last row inside the rectangle, hence the + 1.
  int y = out.picture.bottom() + 1 + kPadding;
  out.id = QRect(x, y, width, kIdLine);
  y += kIdLine;
  out.type = QRect(x, y, width, kTypeLine);
  y += kTypeLine + 6;
  // Text buttons sit with their label aligned to the text above.
  out.useButton = QRect(x - kButtonPadding, y, std::min(useWidth, width + 2 * kButtonPadding), kButtonHeight);
  if (sideBySide) {
    out.compareButton = QRect(out.useButton.right() + 1 + kButtonGap, y, compareWidth, kButtonHeight);
  } else {
    out.compareButton = QRect(x - kButtonPadding, y + kButtonHeight + kButtonGap,
                              std::min(compareWidth, width + 2 * kButtonPadding), kButtonHeight);
  }
  return out;
}

void GenerationTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const auto* model = qobject_cast<const GenerationGalleryModel*>(index.model());
  if (!model) return;
  const GenerationGalleryItem& item = model->itemAt(index.row());
  const Layout parts = layout(option.rect, option.font);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const qreal ratio = paintPixelRatio(*painter);

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Half a pixel inwards puts the one-pixel outline on pixel centres, so its straight edges stay
  // sharp at a scale of 1.
  shape.addRoundedRect(QRectF(parts.card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter->fillPath(shape, palette.surface);
  painter->setClipPath(shape);
  // Three answers are possible: no value while nothing is ready (plain grey), a null image for a
  // file that cannot be shown (grey with the icon), or an image to draw. The box takes the pixel
  // ratio into account, so the decode is large enough for a high-density screen.
  const std::optional<QImage> picture = model->picture(index.row(), CoverImageCache::boxFor(parts.picture.size(), ratio));
  if (picture && !picture->isNull()) {
    drawCoveringPart(*painter, parts.picture, *picture);
  } else {
    painter->fillRect(parts.picture, withAlpha(palette.textMuted, 0.12));
    if (picture) {
      const QPixmap icon = ZelkIcons::pixmap(kBrokenImageIcon, kBrokenIconSize, palette.textMuted, ratio);
      const QRect at(QPoint(0, 0), QSize(kBrokenIconSize, kBrokenIconSize));
      painter->drawPixmap(at.translated(parts.picture.center() - at.center()), icon);
    }
  }
  painter->setClipping(false);

  const QFont idFont = textRoleFont(ZelkTextRole::titleSmall, option.font);
  painter->setFont(idFont);
  painter->setPen(palette.textPrimary);
  painter->drawText(parts.id, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(idFont).elidedText(item.id, Qt::ElideRight, parts.id.width()));
  const QFont small = textRoleFont(ZelkTextRole::bodySmall, option.font);
  painter->setFont(small);
  painter->setPen(palette.textSecondary);
  painter->drawText(parts.type, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(item.outputType, Qt::ElideRight, parts.type.width()));
  const QFont buttonFont = textRoleFont(ZelkTextRole::labelLarge, option.font);
  painter->setFont(buttonFont);
  const auto drawButton = [&](const QRect& rect, const QString& label, bool enabled) {
    painter->setPen(enabled ? accentText(palette) : palette.textDisabled);
    painter->drawText(rect, Qt::AlignCenter,
                      QFontMetrics(buttonFont).elidedText(label, Qt::ElideRight, rect.width() - 2 * kButtonPadding));
  };
  drawButton(parts.useButton, kUseLabel, m_useEnabled);
  drawButton(parts.compareButton, kCompareLabel, m_compareEnabled);

  // Drawn last, so the outline lies over the picture, which reaches the card's edges.
  painter->setPen(QPen(palette.border, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(shape);
  painter->restore();
}

QSize GenerationTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return option.rect.size().isValid() ? option.rect.size() : QSize(300 + kGap, kTileHeight + kGap);
}

bool GenerationTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return QStyledItemDelegate::editorEvent(event, model, option, index);
  const Layout parts = layout(option.rect, option.font);
  // The view gives the mouse position and option.rect in the same coordinates, so the hit test
  // needs no translation.
  const QPoint at = mouse->position().toPoint();
  if (m_useEnabled && parts.useButton.contains(at)) {
    Q_EMIT useAsReferenceRequested(index.row());
    return true;
  }
  if (m_compareEnabled && parts.compareButton.contains(at)) {
    Q_EMIT compareRequested(index.row());
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace zelk
