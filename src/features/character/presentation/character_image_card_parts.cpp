#include "features/character/presentation/character_image_card_parts.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

void hostImageCard(QWidget* owner, const QString& objectName, QWidget* header, QWidget* content) {
  owner->setObjectName(objectName);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(header);
  column->addWidget(content, 1);
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ZelkCard(body, QMargins(14, 14, 14, 14)));
}

QWidget* imageCardTitle(const QString& value, int size) {
  ThemedLabel* label = themedText(value, size, QFont::DemiBold);
  label->setElided(true);
  return label;
}

CharacterImageTile::CharacterImageTile(QWidget* parent) : QWidget(parent) {
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void CharacterImageTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surfaceAlt);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QLabel* imageCardIcon(const QString& name, int size) {
  auto* label = new QLabel;
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(ZelkIcons::icon(name, ZelkThemeContext::palette().textMuted, size).pixmap(size, size));
  return label;
}

QWidget* emptyImageSlot(const QString& icon, int iconSize, const QString& label, bool noImageLine) {
  auto* tile = new CharacterImageTile;
  auto* layout = new QVBoxLayout(tile);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(2);
  layout->addStretch(1);
  if (!icon.isEmpty()) layout->addWidget(imageCardIcon(icon, iconSize), 0, Qt::AlignHCenter);
  ThemedLabel* caption = themedText(label, 11, QFont::DemiBold, secondaryText);
  caption->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption, 0, Qt::AlignHCenter);
  if (noImageLine) {
    ThemedLabel* none = themedText(QStringLiteral("No image"), 10, QFont::Normal, mutedText);
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
  return tile;
}

}  // namespace zelk
