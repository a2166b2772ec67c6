/*
 * Builds the sidebar entries as plain icon and text pairs with no click handling. Both forms share
 * one item list and differ in direction, margins and spacing; the horizontal form is also wrapped
 * in a scroll area. The caller places the returned widget, which has no parent yet.
 */
#include "features/creator/presentation/creator_sidebar_items.h"

#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace zelk {

QWidget* creatorSidebarItems(bool vertical) {
  auto* items = new QWidget;
  items->setObjectName(vertical ? QStringLiteral("creator-sidebar-vertical")
                                : QStringLiteral("creator-sidebar-horizontal"));
  auto* box = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, items);
  box->setContentsMargins(vertical ? 16 : 12, 8, 12, 8);
  box->setSpacing(vertical ? 14 : 24);
  for (const auto& [label, icon] :
       {std::pair{"Dashboard", "creator_dashboard"}, std::pair{"Projects", "creator_folder"},
        std::pair{"AI Studio", "creator_auto_awesome"}, std::pair{"Assets", "creator_inventory_2"},
        std::pair{"Portfolio", "creator_work"}}) {
    QWidget* item = iconLabel(QString::fromUtf8(icon), 18, [](const ZelkPalette& palette) { return palette.accent; },
                              sizedLabel(QString::fromUtf8(label), 14));
    item->setObjectName(QStringLiteral("creator-sidebar-item"));
    box->addWidget(item);
  }
  // Takes up the spare space at the end, so the items stay together at the start.
  box->addStretch(1);
  if (vertical) return items;
  auto* strip = new QScrollArea;
  strip->setObjectName(QStringLiteral("creator-sidebar-strip"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setWidgetResizable(true);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the items, so the caller holds just the strip.
  strip->setWidget(items);
  // Measured after the items are added, since the hint depends on them: a hint of 36 gives a strip
  // of 48.
  strip->setFixedHeight(items->sizeHint().height() + 12);
  return strip;
}

}  // namespace zelk
