#include "features/references/presentation/reference_card_delegate.h"

#include "core/images/cover_image_cache.h"
#include "core/images/image_fit.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"
#include "features/references/presentation/reference_list_model.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zelk {

namespace {

constexpr int kPadding = 10;
constexpr int kSmallLine = 18;
constexpr int kNameLine = 22;
constexpr int kButtonHeight = 28;
constexpr int kRadius = 12;
constexpr int kPlaceholderIcon = 40;

const QString kBrokenCardIcon = QStringLiteral("references_broken_image");
const QString kStarIcon = QStringLiteral("references_star_border");

// The image scaled to cover `target`, centred, the overflow cut off.
}  // namespace

ReferenceCardDelegate::ReferenceCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

ReferenceCardDelegate::Layout ReferenceCardDelegate::layout(const QRect& cell, const ReferenceCard& content) {
  Layout out;
  out.card = cell.adjusted(kGap / 2, kGap / 2, -kGap / 2, -kGap / 2);
  const int width = out.card.width() - 2 * kPadding;
  int text = kPadding + kNameLine + kSmallLine + kPadding;
  if (!content.primaryMark.isEmpty()) text += kSmallLine;
  if (content.offersSetPrimary) text += kButtonHeight + 4;
  if (!content.missingLine.isEmpty()) text += kSmallLine;
  out.picture = QRect(out.card.left(), out.card.top(), out.card.width(), std::max(0, out.card.height() - text));
  int y = out.picture.bottom() + 1 + kPadding;
  const int x = out.card.left() + kPadding;
  if (!content.primaryMark.isEmpty()) {
    out.primaryMark = QRect(x, y, width, kSmallLine);
    y += kSmallLine;
  }
  out.name = QRect(x, y, width, kNameLine);
  y += kNameLine;
  out.typeLine = QRect(x, y, width, kSmallLine);
  y += kSmallLine;
  if (content.offersSetPrimary) {
    out.setPrimaryButton = QRect(x - 4, y + 2, std::min(width + 8, 120), kButtonHeight);
    y += kButtonHeight + 4;
  }
  if (!content.missingLine.isEmpty()) out.missingLine = QRect(x, y, width, kSmallLine);
  return out;
}

void ReferenceCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const auto* model = qobject_cast<const ReferenceListModel*>(index.model());
  if (!model) return;
  const ReferenceCard& content = model->cardAt(index.row());
  const Layout parts = layout(option.rect, content);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const QFont base = option.font;

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(parts.card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter->fillPath(shape, palette.surface);
  painter->setClipPath(shape);

  const QSize box = CoverImageCache::boxFor(parts.card.size(), paintPixelRatio(*painter));
  const std::optional<QImage> picture =
      content.picture == ReferenceCard::Picture::file ? model->thumbnail(index.row(), box) : QImage();
  painter->fillRect(parts.picture, withAlpha(palette.textMuted, 0.12));
  if (picture && !picture->isNull()) {
    drawCoveringPart(*painter, parts.picture, *picture);
  } else if (picture) {
    const qreal ratio = paintPixelRatio(*painter);
    const QPixmap icon = ZelkIcons::pixmap(kBrokenCardIcon, kPlaceholderIcon, palette.textMuted, ratio);
    const QRect at(QPoint(0, 0), QSize(kPlaceholderIcon, kPlaceholderIcon));
    painter->drawPixmap(at.translated(parts.picture.center() - at.center()), icon);
  }
  painter->setClipping(false);

  if (!content.primaryMark.isEmpty()) {
    QFont font = textRoleFont(ZelkTextRole::labelMedium, base);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(accentText(palette));
    painter->drawText(parts.primaryMark, Qt::AlignLeft | Qt::AlignVCenter, content.primaryMark);
  }
  const QFont nameFont = textRoleFont(ZelkTextRole::titleSmall, base);
  painter->setFont(nameFont);
  painter->setPen(palette.textPrimary);
  painter->drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(content.name, Qt::ElideRight, parts.name.width()));
  const QFont small = textRoleFont(ZelkTextRole::bodySmall, base);
  painter->setFont(small);
  painter->setPen(palette.textSecondary);
  painter->drawText(parts.typeLine, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(content.typeLine, Qt::ElideRight, parts.typeLine.width()));
  if (content.offersSetPrimary) {
    const QColor colour = accentText(palette);
    const QRect button = parts.setPrimaryButton;
    const qreal ratio = paintPixelRatio(*painter);
    painter->drawPixmap(button.left() + 6, button.center().y() - 8, ZelkIcons::pixmap(kStarIcon, 16, colour, ratio));
    painter->setFont(textRoleFont(ZelkTextRole::labelLarge, base));
    painter->setPen(colour);
    painter->drawText(button.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Set Primary"));
  }
  if (!content.missingLine.isEmpty()) {
    painter->setFont(small);
    painter->setPen(warningText(palette));
    painter->drawText(parts.missingLine, Qt::AlignLeft | Qt::AlignVCenter, content.missingLine);
  }
  painter->setPen(QPen(palette.border, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(shape);
  painter->restore();
}

QSize ReferenceCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return option.rect.size().isValid() ? option.rect.size() : QSize(190, ReferenceCard::kHeight);
}

bool ReferenceCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
  const auto* references = qobject_cast<const ReferenceListModel*>(model);
  if (!references || event->type() != QEvent::MouseButtonRelease) {
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const ReferenceCard& content = references->cardAt(index.row());
  if (mouse->button() == Qt::LeftButton && content.offersSetPrimary &&
      layout(option.rect, content).setPrimaryButton.contains(mouse->position().toPoint())) {
    Q_EMIT setPrimaryRequested(index.row());
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace zelk
