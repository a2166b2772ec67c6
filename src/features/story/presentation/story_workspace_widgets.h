#pragma once
// Private to the story workspace's source files: the titled card and the flat
// text button its writer, section pages and draft recovery are built from.
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "shared/widgets/themed_label.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

// A titled card; with `fill` its content takes the remaining height.
inline QFrame* storyWorkspacePanel(const QString& title, QWidget* content, bool fill, QWidget* parent = nullptr) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("_Panel"));
  card->setProperty("panelTitle", title);
  setSurfaceRole(card, QStringLiteral("panelCard"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);
  // The light accent where it reads; the light theme's is too pale for text.
  auto* heading = new ThemedLabel(title, 11, QFont::Bold, [](const ZelkPalette& p) { return accentText(p); });
  column->addWidget(heading);
  if (fill) {
    column->addWidget(content, 1);
  } else {
    column->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
  }
  return card;
}

inline QPushButton* storyWorkspaceTextButton(const QString& text, const QString& key = {}) {
  auto* button = new QPushButton(text);
  button->setFlat(true);
  if (!key.isEmpty()) button->setObjectName(key);
  return button;
}

}  // namespace zelk
