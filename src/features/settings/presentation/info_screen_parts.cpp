/*
 * Assembles the common parts of the information screens. A screen calls buildInfoFrame() once on
 * itself, then adds the labels and cards made by the other two functions to the returned column,
 * which takes ownership of them through Qt's parenting.
 */
#include "features/settings/presentation/info_screen_parts.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_qt_style.h"
#include "features/settings/presentation/settings_list_tile.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

QVBoxLayout* buildInfoFrame(QWidget* screen, const QString& title) {
  // The screen must not have a layout yet, since Qt does not install a second one.
  auto* layout = new QVBoxLayout(screen);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (!title.isEmpty()) layout->addWidget(new ZelkAppBar(title));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the body follow the viewport's width, so wrapped text reflows.
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  return column;
}

QLabel* infoText(const QString& text, ZelkTextRole role, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  // Keeps markup characters in the text literal.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

QWidget* infoCardRow(const QString& icon, const QString& title, const QString& name) {
  auto* row = new SettingsListTile(icon, title, {}, {}, true);
  // The card supplies the padding, so the tile's own margins are cleared to keep the two from
  // adding up.
  row->layout()->setContentsMargins(0, 0, 0, 0);
  auto* card = new ZelkCard(row, QMargins(16, 12, 16, 12));
  card->setObjectName(name);
  return card;
}

}  // namespace zelk
