/*
 * Provides the small building blocks that the bible page's sections and dialogs are assembled
 * from, and a helper that empties a layout before it is refilled. The widgets are created without
 * a parent, so the caller must put them in a layout or give them one. The object names passed in
 * let other code find a widget and, for tiles, select it in a style sheet.
 */
#include "features/bible/presentation/bible_page_widgets.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelk {

ThemedLabel* bibleText(const QString& value, int size, int weight, ThemedLabel::ColorRole color,
                       const QString& name) {
  auto* label = new ThemedLabel(value, size, weight, std::move(color));
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

ZelkCard* bibleCard(const QString& title, QWidget* content, const QString& name) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!title.isEmpty()) {
    ThemedLabel* heading = bibleText(title, 11, QFont::Bold, mutedText);
    QFont font = heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    heading->setFont(font);
    column->addWidget(heading);
  }
  column->addWidget(content);
  auto* card = new ZelkCard(body);
  if (!name.isEmpty()) card->setObjectName(name);
  return card;
}

QWidget* bibleNoteRow(const QString& title, const QString& subtitle, const QString& name) {
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(bibleText(title, 14, QFont::DemiBold, primaryText, name + QStringLiteral("-title")));
  ThemedLabel* below = bibleText(subtitle, 12, QFont::Normal, mutedText, name + QStringLiteral("-subtitle"));
  below->setWordWrap(true);
  column->addWidget(below);
  return row;
}

QWidget* bibleChip(const QString& value, const QString& name) {
  ThemedLabel* label = bibleText(value, 12, QFont::DemiBold, primaryText, name);
  label->setContentsMargins(10, 4, 10, 4);
  label->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 12px;"));
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label);
  // Takes up the spare width, so the border hugs the text instead of spanning the card.
  row->addStretch(1);
  return holder;
}

void clearBibleLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater waits for the event loop, so the widget is hidden now to keep it from showing
      // beside its replacement.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt gives up ownership of the item, and deleting the item does not delete its widget.
    delete item;
  }
}

QWidget* bibleTile(const QString& name) {
  auto* frame = new QWidget;
  frame->setObjectName(name);
  frame->setAttribute(Qt::WA_StyledBackground, true);
  // The id selector confines the border to the frame; a bare rule would also reach its children.
  frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(mid); border-radius: 10px; }").arg(name));
  return frame;
}

void capBibleLines(ThemedLabel* label, int lines) {
  label->setWordWrap(true);
  // With a line spacing of 15, two lines give a limit of 32 pixels.
  label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

ZelkIconView* bibleTileIcon(const QString& name) {
  return new ZelkIconView(name, 20, [](const ZelkPalette& palette) { return accentText(palette); });
}

}  // namespace zelk
