#include "features/creator/presentation/final_creator_dashboard_screen.h"

#include "design_system/zelk_palette.h"
#include "features/creator/presentation/creator_sidebar_items.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace zelk {

namespace {

QWidget* dashboardContent() {
  QVBoxLayout* column = nullptr;
  QScrollArea* scroll = scrollingColumn(&column, 24, 8);
  column->addWidget(sizedLabel(QStringLiteral("Dashboard"), 22, 600));
  column->addWidget(sizedLabel(QStringLiteral("Welcome back"), 14, 400,
                               [](const ZelkPalette& palette) { return palette.textSecondary; }));
  column->addSpacing(12);
  auto* tabs = new QWidget;
  auto* wrap = new WrapLayout(12, 12, tabs);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (const char* tab : {"Projects", "Portfolio", "Followers", "Earnings"}) {
    wrap->addWidget(roundedPanel(sizedLabel(QString::fromUtf8(tab), 13, 500),
                                 [](const ZelkPalette& palette) { return palette.surface; }, true, 20, 10));
  }
  column->addWidget(tabs);
  return scroll;
}

QWidget* sidebar(bool vertical) {
  QWidget* items = creatorSidebarItems(vertical);
  if (!vertical) return items;
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("creator-sidebar-panel"));
  panel->setFixedWidth(220);
  setPaletteBackground(panel, [](const ZelkPalette& palette) { return palette.surface; });
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 12, 0, 12);
  column->addWidget(items);
  column->addStretch(1);
  return panel;
}

}  // namespace

FinalCreatorDashboardScreen::FinalCreatorDashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FinalCreatorDashboardScreen"));
  auto* body = new ResponsiveView(kBreakpoint, [](bool wide) {
    auto* content = new QWidget;
    auto* box = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(sidebar(wide));
    box->addWidget(dashboardContent(), 1);
    return content;
  });
  modulePage(QStringLiteral("Creator Dashboard"), body, nullptr, this);
}

}  // namespace zelk
