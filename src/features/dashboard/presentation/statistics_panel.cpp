/*
 * Shows five project counts as tiles under a fixed header. The watcher calls refresh(), which
 * retires the old body, inserts an empty one above the trailing stretch and fills it for the
 * current state: loading, error with retry, no open project, or the tiles. Retry only invalidates
 * the snapshot provider, and the resulting change comes back through refresh().
 */
#include "features/dashboard/presentation/statistics_panel.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/dashboard/presentation/elided_label.h"
#include "features/dashboard/presentation/flow_layout.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Both object names are built from the label in lower case, so "Characters" gives
// "dashboard-metric-characters" for the number and "dashboard-metric-tile-characters" for the box;
// rewording a label renames them too.
QWidget* metricTile(const QString& label, std::int64_t value, const QString& icon) {
  const ZelkPalette& palette = dashboardPalette();
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(dashboardIcon(icon, 18, palette.accentBright));
  row->addWidget(dashboardLine(label, 12, palette.textSecondary), 1);
  auto* number = dashboardLine(QString::number(value), 15, palette.textPrimary, true);
  number->setObjectName(QStringLiteral("dashboard-metric-") + label.toLower());
  row->addWidget(number);
  auto* tile = dashboardBox(content, palette.surfaceRaised, palette.border, QMargins(10, 10, 10, 10), 8);
  tile->setObjectName(QStringLiteral("dashboard-metric-tile-") + label.toLower());
  // Fixed height holds the tile at its size hint, so spare height is not given to it.
  tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return tile;
}

}  // namespace

StatisticsPanel::StatisticsPanel(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  auto* content = new QWidget;
  m_column = new QVBoxLayout(content);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  m_column->addWidget(dashboardCardHeader(QStringLiteral("insights_outlined"), QStringLiteral("Statistics"),
                                        dashboardLine(QStringLiteral("At a glance"), 12, dashboardPalette().textMuted)));
  m_column->addSpacing(14);
  m_column->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(dashboardCard(content, QStringLiteral("dashboard-statistics")));
  // Comes after the stretch is added, because refresh() finds the body's place by counting back
  // from it.
  m_watcher->refreshNow();
}

void StatisticsPanel::refresh() {
  const AsyncValue<std::optional<DashboardSnapshot>> snapshot = m_watcher->watch(dashboardSnapshotProvider);
  retireWidget(m_body);
  const ZelkPalette& palette = dashboardPalette();
  m_body = new QWidget;
  m_body->setObjectName(QStringLiteral("dashboard-statistics-body"));
  // Inserts just before the last item, the stretch. On the first pass the column holds header,
  // spacing and stretch, so the body goes in at index 2.
  m_column->insertWidget(m_column->count() - 1, m_body);
  // Each state installs its own layout on the fresh body. A widget holds one layout at a time, so
  // every branch has to return before the next layout is made.
  if (snapshot.isLoading()) {
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dashboardText(QStringLiteral("Calculating project statistics..."), 13, palette.textSecondary));
    return;
  }
  if (snapshot.isError()) {
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dashboardText(QStringLiteral("Project statistics are unavailable."), 13, palette.textSecondary));
    auto* retry = dashboardTextButton(QStringLiteral("Try again"), [this] {
      m_watcher->container().invalidate(dashboardSnapshotProvider);
    });
    retry->setObjectName(QStringLiteral("dashboard-statistics-retry"));
    layout->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  const std::optional<DashboardSnapshot>& value = *snapshot.valueOrNull();
  // Loaded without error but with an empty optional: no project is open, so there is nothing to
  // retry.
  if (!value) {
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dashboardText(QStringLiteral("Open a project to calculate statistics."), 13,
                                    palette.textSecondary));
    return;
  }
  // Gives the tile width for the available width. At 280 each tile gets (280 - 8) / 2 = 136, and
  // 136 + 8 + 136 fills the row; at 279 a single tile takes all 279. An odd remainder rounds down,
  // so two tiles still fit.
  auto* flow = new FlowLayout(8, 8, [](int available) {
    return available >= StatisticsPanel::kTwoColumnWidth ? (available - 8) / 2 : available;
  });
  // Hands the flow to m_body, which then owns it and becomes the parent of the tiles.
  m_body->setLayout(flow);
  flow->addWidget(metricTile(QStringLiteral("Characters"), value->characters, QStringLiteral("shell_people")));
  flow->addWidget(metricTile(QStringLiteral("Wardrobes"), value->wardrobes, QStringLiteral("dashboard_checkroom")));
  flow->addWidget(metricTile(QStringLiteral("Weapons"), value->weapons, QStringLiteral("shield")));
  flow->addWidget(metricTile(QStringLiteral("Environments"), value->environments,
                             QStringLiteral("dashboard_landscape")));
  flow->addWidget(metricTile(QStringLiteral("Assets"), value->assets, QStringLiteral("dashboard_perm_media")));
}

}  // namespace zelk
