/*
 * Shows revenue as one large total above a row for each source, all fixed text in a scrolling
 * column. Nothing is computed: the total and the amounts are separate literals. The page has no
 * action button and does not read the release flags.
 */
#include "features/release/presentation/revenue_dashboard_screen.h"

#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

RevenueDashboardScreen::RevenueDashboardScreen(ProviderContainer& providers, QWidget* parent)
    : ReleaseScreen(providers, QStringLiteral("RevenueDashboardScreen"), parent) {
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column, 16, 8);
  column->addWidget(paletteLabel(QStringLiteral("Total"), ZelkTextRole::labelMedium,
                                 [](const ZelkPalette& palette) { return palette.textSecondary; }));
  // Must be kept in step with the rows by hand: 3,420 + 5,910 + 1,240 + 480 + 2,150 + 890 =
  // 14,090.
  QLabel* total = styledLabel(QStringLiteral("$14,090"), ZelkTextRole::headlineMedium);
  total->setObjectName(QStringLiteral("revenue-total"));
  emphasise(total);
  column->addWidget(total);
  // The six amounts add up to the total.
  for (const auto& [source, amount] : {std::pair{"Film", "$3,420"}, std::pair{"Games", "$5,910"},
                                       std::pair{"Marketplace", "$1,240"}, std::pair{"Support", "$480"},
                                       std::pair{"Subscriptions", "$2,150"}, std::pair{"DLC", "$890"}}) {
    auto* row = new QWidget;
    // The source keeps its capitals here, so "Film" gives "revenue-Film"; a lookup by object name
    // has to match the case.
    row->setObjectName(QStringLiteral("revenue-") + QString::fromUtf8(source));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    // The stretch gives the source name all spare width and keeps the amount at the right edge.
    line->addWidget(styledLabel(QString::fromUtf8(source), ZelkTextRole::bodyLarge), 1);
    QLabel* figure = styledLabel(QString::fromUtf8(amount), ZelkTextRole::bodyLarge);
    emphasise(figure);
    line->addWidget(figure);
    column->addWidget(row);
  }
  modulePage(QStringLiteral("Revenue"), body, nullptr, this);
}

}  // namespace zelk
