/*
 * Builds the shared page frame: a scroll area filling the page, a centred card in it, and the
 * card's empty column, which the caller fills.
 */
#include "features/auth/presentation/auth_card.h"

#include "design_system/zelk_qt_style.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollArea>

namespace zelk {

QVBoxLayout* buildAuthCardPage(QWidget* page, int maximumWidth, const QString& cardName) {
  auto* scroll = new QScrollArea(page);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Without this the scroll area would cover the background that the page paints itself.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  auto* content = new QWidget();
  auto* centring = new QVBoxLayout(content);
  centring->setContentsMargins(24, 24, 24, 24);
  auto* card = new QFrame();
  card->setObjectName(cardName);
  card->setMaximumWidth(maximumWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  setSurfaceRole(card, QStringLiteral("surface"));
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  // The card takes 1000 of 1002 parts until it meets its maximum width, then the side stretches
  // share the rest: with 1000 available and a maximum of 420, about 290 goes to each side.
  row->addWidget(card, 1000);
  row->addStretch(1);
  centring->addStretch(1);
  centring->addLayout(row);
  centring->addStretch(1);
  scroll->setWidget(content);

  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 24);
  column->setSpacing(8);
  return column;
}

}  // namespace zelk
