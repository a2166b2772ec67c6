/*
 * Shows fixed metrics as cards on a page whose body is built by a callback for a wide or a narrow
 * layout. The cards wrap in rows when wide and stack in one column when narrow.
 */
#include "features/world/presentation/world_health_dashboard_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/breakpoint_view.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"
#include "shared/widgets/wrap_layout.h"

#include <QProgressBar>
#include <QScrollArea>

namespace zelk {

namespace {

constexpr std::pair<const char*, int> kMetrics[] = {{"Population", 82}, {"Economy", 74},   {"Stability", 61},
                                                    {"Environment", 78}, {"Conflict", 37}, {"Resources", 54}};

QWidget* metricCard(const char* label, int value) {
  auto* bar = new QProgressBar;
  bar->setObjectName(QStringLiteral("metric-bar"));
  // QProgressBar ignores a value outside its range, so a metric of 120 would show as a number
  // while the bar stayed unfilled.
  bar->setRange(0, 100);
  bar->setValue(value);
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  auto* card = new ZelkCard(plainColumn(
      {bodyText(QString::fromUtf8(label), secondaryTextRole), heading(QString::number(value), ZelkTextRole::titleLarge),
       bar},
      8));
  // The label becomes part of the object name, as in "health-Population", so renaming a metric
  // changes the name its card is found by.
  card->setObjectName(QStringLiteral("health-") + label);
  return card;
}

}  // namespace

WorldHealthDashboardScreen::WorldHealthDashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WorldHealthDashboardScreen"));
  // The cards are created inside the callback, so each call has its own set and none is shared
  // between the two layouts.
  auto* body = new BreakpointView(700, [](bool wide) -> QWidget* {
    std::vector<QWidget*> cards;
    for (const auto& [label, value] : kMetrics) cards.push_back(metricCard(label, value));
    QWidget* grid = nullptr;
    if (wide) {
      grid = new QWidget;
      auto* wrap = new WrapLayout(16, 16, grid);
      wrap->setContentsMargins(0, 0, 0, 0);
      for (QWidget* card : cards) {
        // A fixed width keeps cards equal in size and leaves the wrap layout to decide how many
        // fit in a row.
        card->setFixedWidth(200);
        wrap->addWidget(card);
      }
    } else {
      grid = plainColumn(cards, 16);
    }
    grid->setObjectName(wide ? QStringLiteral("world-health-cards-wide") : QStringLiteral("world-health-cards-narrow"));
    return scrollingColumn({grid});
  });
  installPreviewPage(this, {QStringLiteral("World Health"), body});
}

}  // namespace zelk
