#include "features/character/presentation/character_image_cards.h"

#include "features/character/presentation/character_image_box.h"
#include "features/character/presentation/character_image_card_parts.h"
#include "shared/widgets/themed_label.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

TurnaroundCard::TurnaroundCard(QMap<QString, QString> views, QWidget* parent) : QWidget(parent) {
  auto* grid = new QWidget;
  m_grid = new QGridLayout(grid);
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setSpacing(8);
  for (const char* name : {"FRONT VIEW", "SIDE VIEW", "BACK VIEW", "3/4 VIEW"}) {
    const QString label = QLatin1String(name);
    const QString path = views.value(label);
    QWidget* cell = nullptr;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
      cell = new CharacterImageTile;
      auto* column = new QVBoxLayout(cell);
      column->setContentsMargins(1, 1, 1, 4);
      column->addWidget(new CharacterImageBox(path, CharacterImageBox::Mode::fit), 1);
      column->addWidget(themedText(label, 11, QFont::DemiBold, secondaryText), 0, Qt::AlignHCenter);
    } else {
      cell = emptyImageSlot(QStringLiteral("person"), 40, label, path.isEmpty());
    }
    cell->setObjectName(QStringLiteral("turnaround-") + label);
    m_cells << cell;
  }
  hostImageCard(this, QStringLiteral("turnaround-card"), imageCardTitle(QStringLiteral("Turnaround")), grid);
  arrange();
}

void TurnaroundCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void TurnaroundCard::arrange() {
  const int columns = width() >= 440 ? 4 : 2;
  const int inner = std::max(0, width() - 28);
  const int cellWidth = std::max(40, (inner - (columns - 1) * 8) / columns);
  for (QWidget* cell : m_cells) cell->setFixedHeight(qRound(cellWidth / 0.62));
  if (columns == m_columns) return;
  m_columns = columns;
  for (int i = 0; i < m_cells.size(); ++i) m_grid->addWidget(m_cells[i], i / columns, i % columns);
}

CharacterCloseUpDetailCard::CharacterCloseUpDetailCard(QStringList images, QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* strip = new QHBoxLayout;
  strip->setSpacing(5);
  const char* placeholders[] = {"person", "dashboard_checkroom", "bolt_outlined", "dashboard_sparkles"};
  for (int i = 0; i < 4; ++i) {
    QWidget* tile = nullptr;
    if (i < images.size() && QFileInfo(images[i]).isFile()) {
      tile = new CharacterImageTile;
      auto* stack = new QVBoxLayout(tile);
      stack->setContentsMargins(1, 1, 1, 1);
      stack->addWidget(new CharacterImageBox(images[i], CharacterImageBox::Mode::cover));
    } else {
      tile = new CharacterImageTile;
      auto* stack = new QVBoxLayout(tile);
      stack->addWidget(imageCardIcon(QLatin1String(placeholders[i]), 28));
    }
    tile->setFixedHeight(104);
    strip->addWidget(tile, 1);
  }
  column->addLayout(strip);
  ThemedLabel* none = themedText(QStringLiteral("No close-up references linked."), 11, QFont::Normal, mutedText);
  none->setElided(true);
  column->addWidget(none);
  hostImageCard(this, QStringLiteral("close-up-card"), imageCardTitle(QStringLiteral("CLOSE UP DETAIL")), content);
}

SilhouetteCard::SilhouetteCard(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (const char* name : {"NEUTRAL", "ACTION", "COMBAT"}) {
    const QString label = QLatin1String(name);
    QWidget* slot = emptyImageSlot(
        label == QLatin1String("COMBAT") ? QStringLiteral("bolt_outlined") : QStringLiteral("person"), 40, label);
    slot->setFixedHeight(150);
    row->addWidget(slot, 1);
  }
  hostImageCard(this, QStringLiteral("silhouette-card"), imageCardTitle(QStringLiteral("Silhouette")), content);
}

namespace {

QWidget* emptyBox(const QString& first, const QString& second) {
  auto* box = new CharacterImageTile;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 12, 12, 12);
  column->addWidget(themedText(first, 12, QFont::DemiBold, secondaryText));
  ThemedLabel* hint = themedText(second, 11, QFont::Normal, mutedText);
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addStretch(1);
  return box;
}

}  // namespace

ColorPaletteCard::ColorPaletteCard(QWidget* parent) : QWidget(parent) {
  hostImageCard(
      this, QStringLiteral("color-palette-card"), imageCardTitle(QStringLiteral("Color Palette")),
      emptyBox(QStringLiteral("No palette saved"), QStringLiteral("Use Primary References for color guidance.")));
}

AccessoriesCard::AccessoriesCard(QWidget* parent) : QWidget(parent) {
  hostImageCard(
      this, QStringLiteral("accessories-card"), imageCardTitle(QStringLiteral("Accessories")),
      emptyBox(QStringLiteral("No linked accessories"), QStringLiteral("Open Appearance & Gear to add them.")));
}

}  // namespace zelk
