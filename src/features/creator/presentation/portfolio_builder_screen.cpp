#include "features/creator/presentation/portfolio_builder_screen.h"

#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

PortfolioBuilderScreen::PortfolioBuilderScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PortfolioBuilderScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(new ResponsiveView(kBreakpoint, [](bool wide) {
    auto* grid = new RatioGrid(wide ? 5 : 1, wide ? 1.6 : 3.2);
    for (const auto& [label, icon] :
         {std::pair{"Project", "creator_folder"}, std::pair{"Select Work", "creator_checklist"},
          std::pair{"Portfolio Entry", "creator_add_card"}, std::pair{"Customize", "creator_tune"},
          std::pair{"Publish", "creator_publish"}}) {
      QWidget* step = roundedPanel(iconLabel(QString::fromUtf8(icon), 22,
                                             [](const ZelkPalette& palette) { return palette.accent; },
                                             fittedLabel(QString::fromUtf8(label), 14)),
                                   [](const ZelkPalette& palette) { return palette.panel; }, false, 12, 14);
      step->setObjectName(QStringLiteral("portfolio-step"));
      grid->addCard(step);
    }
    return grid;
  }, this));
  modulePage(QStringLiteral("Portfolio Builder"), body, nullptr, this);
}

}  // namespace zelk
