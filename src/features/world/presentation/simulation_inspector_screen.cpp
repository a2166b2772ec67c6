/*
 * Fills a page with a place name and a column of label and value rows, built once from fixed text.
 */
#include "features/world/presentation/simulation_inspector_screen.h"

#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QScrollArea>

namespace zelk {

namespace {

constexpr TextPair kStatistics[] = {{"Population", "18.2M"}, {"Economy", "Growing"}, {"Stability", "71%"},
                                    {"Weather", "Cloudy"},    {"Threat", "Moderate"}, {"Active Events", "7"}};

}  // namespace

SimulationInspectorScreen::SimulationInspectorScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SimulationInspectorScreen"));
  // The heading goes in first so that it stands above the statistics. The vector does not own the
  // widgets; scrollingColumn receives them.
  std::vector<QWidget*> rows{heading(QStringLiteral("Neo Megacity"), ZelkTextRole::headlineSmall)};
  for (QWidget* row : labelValueRows(kStatistics, {.labelWidth = 120})) rows.push_back(row);
  installPreviewPage(this, {QStringLiteral("Simulation Inspector"), scrollingColumn(rows, 8)});
}

}  // namespace zelk
