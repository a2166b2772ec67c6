/*
 * Shows the publishing dashboard: navigation, three figures and a "New Release" button. The
 * constructor hands SidePanelLayout functions that build the navigation and the overview, so each
 * call makes fresh widgets and both arrangements draw on the same two builders. The button goes to
 * modulePage as the page's action and sets the publishing flag in the shared release state.
 */
#include "features/release/presentation/publishing_dashboard_screen.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/release/application/release_controller.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The label's stretch of 1 takes all spare width, which pushes the figure to the right edge, so
// figures line up from card to card.
QWidget* statCard(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addWidget(styledLabel(label, ZelkTextRole::bodyLarge), 1);
  QLabel* figure = styledLabel(value, ZelkTextRole::titleMedium);
  emphasise(figure);
  layout->addWidget(figure);
  return releaseCard(row);
}

QWidget* overview() {
  QVBoxLayout* column = nullptr;
  QScrollArea* area = scrollingColumn(&column);
  area->setObjectName(QStringLiteral("publishing-overview"));
  column->addWidget(titleStyleHeading(QStringLiteral("Overview")));
  column->addWidget(statCard(QStringLiteral("Active Releases"), QStringLiteral("4")));
  column->addWidget(statCard(QStringLiteral("Total Views"), QStringLiteral("2.4k")));
  // The amounts are fixed text. This one matches the total on the revenue screen, so change both
  // together.
  column->addWidget(statCard(QStringLiteral("Revenue"), QStringLiteral("$14,090")));
  return area;
}

QWidget* dashboardNavigation() {
  // Each pair is icon name first, label second. Both are char pointers, so a swapped pair still
  // compiles.
  return releaseNavigation({{"release_dashboard", "Overview"},
                            {"release_rocket_launch", "Releases"},
                            {"release_payments", "Revenue"}});
}

}  // namespace

PublishingDashboardScreen::PublishingDashboardScreen(ProviderContainer& providers, QWidget* parent)
    : ReleaseScreen(providers, QStringLiteral("PublishingDashboardScreen"), parent),
      m_body(new SidePanelLayout({kBreakpoint, kSidePanelWidth, dashboardNavigation, overview, [](QVBoxLayout* list) {
                                    // The one-column form puts the navigation above the overview,
                                    // in the order of these calls.
                                    list->addWidget(dashboardNavigation());
                                    list->addWidget(overview());
                                  }})) {
  auto* newRelease = new QPushButton(QStringLiteral("New Release"));
  newRelease->setObjectName(QStringLiteral("release-new"));
  setButtonVariant(newRelease, QStringLiteral("filled"));
  // The icon is made in a given colour, so it has to be made again when the theme changes: once
  // now for the first display, then on each themeChanged. The button is the receiver of that
  // connection, so the handler is dropped with it and the captured pointer is not used after the
  // button is gone.
  const auto paintIcon = [newRelease] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    newRelease->setIcon(ZelkIcons::icon(QStringLiteral("release_add"), onAccentForeground(palette.accent), 18));
  };
  paintIcon();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, newRelease, paintIcon);
  // startPublish only ever sets the flag to true, so a second click leaves it as it is.
  connect(newRelease, &QPushButton::clicked, this, [this] { watcher()->notifier(releaseProvider)->startPublish(); });
  modulePage(QStringLiteral("Publish"), m_body, newRelease, this);
}

}  // namespace zelk
