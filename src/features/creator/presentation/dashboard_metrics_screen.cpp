/*
 * Turns the shared creator figures into a grid of labelled cards. refresh() reads the state, skips
 * unchanged figures, and otherwise has metricsOf() format them into a list that the new grid's
 * builder turns into cards. The formatted list travels with the builder, so a change between wide
 * and narrow needs no new look at the state. m_shown remembers the figures last built and m_grid
 * the view that shows them.
 */
#include "features/creator/presentation/dashboard_metrics_screen.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "features/creator/application/creator_studio_controller.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

struct Metric {
  QString label;
  QString value;
  QString icon;
};

std::vector<Metric> metricsOf(const CreatorMetrics& metrics) {
  std::vector<Metric> shown{
      {"Active Projects", QString::number(metrics.activeProjects), "creator_folder"},
      {"Published Works", QString::number(metrics.publishedWorks), "creator_public"},
      {"Portfolio Views", compactCount(metrics.portfolioViews), "creator_visibility"},
  };
  // Tests for presence, not for zero: a follower count of 0 still gets a card, an absent one does
  // not.
  if (metrics.followers) shown.push_back({"Followers", QString::number(*metrics.followers), "creator_people"});
  if (metrics.collaborations) {
    shown.push_back({"Collaborations", QString::number(*metrics.collaborations), "creator_group"});
  }
  if (metrics.assetSales) shown.push_back({"Asset Sales", QString::number(*metrics.assetSales), "creator_sell"});
  shown.push_back({"AI Usage", QString::number(metrics.aiUsagePercent) + QLatin1Char('%'), "creator_auto_awesome"});
  shown.push_back({"Storage", metrics.storageLabel(), "creator_storage"});
  return shown;
}

QWidget* metricCard(const Metric& metric) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("creator-metric"));
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new ZelkIconView(metric.icon, 24, [](const ZelkPalette& palette) { return palette.accent; }, content));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* value = fittedLabel(metric.value, 18, 600);
  value->setObjectName(QStringLiteral("creator-metric-value"));
  QLabel* label = fittedLabel(metric.label, 12, 400, [](const ZelkPalette& palette) { return palette.textSecondary; });
  label->setObjectName(QStringLiteral("creator-metric-label"));
  texts->addWidget(value);
  texts->addWidget(label);
  // Gives the texts the width left beside the icon.
  row->addLayout(texts, 1);
  return roundedPanel(content, [](const ZelkPalette& palette) { return palette.panel; }, false, 12, 14);
}

}  // namespace

DashboardMetricsScreen::DashboardMetricsScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("DashboardMetricsScreen"));
  QScrollArea* body = scrollingColumn(&m_column);
  modulePage(QStringLiteral("Dashboard Metrics"), body, nullptr, this);
  // Comes after scrollingColumn() has set m_column, because refresh() adds the grid to that
  // column.
  m_watcher->refreshNow();
}

void DashboardMetricsScreen::refresh() {
  const CreatorMetrics metrics = m_watcher->watch(creatorStudioProvider).metrics;
  // The state also changes when a section is chosen, which leaves the figures alone and needs no
  // rebuild. m_shown starts empty and equals no figures, so the first run builds the grid even
  // when they are all zero.
  if (m_shown == metrics) return;
  m_shown = metrics;
  // The old grid is retired before m_grid is overwritten, as that is the screen's only pointer to
  // it.
  retireWidget(m_grid);
  // The figures are formatted once here and stored in the builder, which therefore does not depend
  // on the local metrics.
  m_grid = new ResponsiveView(kBreakpoint, [shown = metricsOf(metrics)](bool wide) {
    auto* grid = new RatioGrid(wide ? 4 : 2, wide ? 2.4 : 1.05);
    for (const Metric& metric : shown) grid->addCard(metricCard(metric));
    return grid;
  }, this);
  m_column->addWidget(m_grid);
}

}  // namespace zelk
