// The creator figures and their texts, the metrics the app and the sample
// show, and every creator and marketplace screen on both sides of its
// breakpoint.
#include "core/state/provider_container.h"
#include "features/creator/application/creator_studio_controller.h"
#include "features/creator/presentation/ai_studio_screen.h"
#include "features/creator/presentation/creator_dashboard_screen.h"
#include "features/creator/presentation/creator_workspace_screen.h"
#include "features/creator/presentation/dashboard_metrics_screen.h"
#include "features/creator/presentation/donation_dashboard_screen.h"
#include "features/creator/presentation/donation_screen.h"
#include "features/creator/presentation/final_creator_dashboard_screen.h"
#include "features/creator/presentation/portfolio_builder_screen.h"
#include "features/marketplace/presentation/marketplace_workspace_screen.h"
#include "features/marketplace/presentation/seller_center_screen.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace zelk {
namespace {

TEST(CreatorMetricsTest, StorageInBinaryUnitsAndCountsInThousands) {
  struct StorageCase {
    std::int64_t bytes;
    const char* label;
  };
  for (const StorageCase& c : {StorageCase{1'932'735'283, "1.8 GB"}, StorageCase{0, "0 B"},
                               StorageCase{1024, "1.0 KB"}, StorageCase{1023, "1023 B"},
                               StorageCase{5 * 1024 * 1024 + 512 * 1024, "5.5 MB"}}) {
    CreatorMetrics metrics;
    metrics.storageBytes = c.bytes;
    EXPECT_EQ(metrics.storageLabel(), QString::fromUtf8(c.label)) << c.bytes;
  }
  struct CountCase {
    std::int64_t count;
    const char* text;
  };
  for (const CountCase& c : {CountCase{1200, "1.2k"}, CountCase{1000, "1.0k"}, CountCase{999, "999"}}) {
    EXPECT_EQ(compactCount(c.count), QString::fromUtf8(c.text)) << c.count;
  }
}

// (value, label) of each metric card, in order.
std::vector<std::pair<QString, QString>> metricCards(QWidget& screen) {
  std::vector<std::pair<QString, QString>> cards;
  for (QWidget* card : screen.findChildren<QWidget*>(QStringLiteral("creator-metric"))) {
    cards.emplace_back(card->findChild<QLabel*>(QStringLiteral("creator-metric-value"))->text(),
                       card->findChild<QLabel*>(QStringLiteral("creator-metric-label"))->text());
  }
  return cards;
}

TEST(DashboardMetricsScreenTest, TheAppShowsFiveZeroCardsAndTheSampleEight) {
  struct Case {
    const char* label;
    bool demo;
    std::vector<std::pair<QString, QString>> cards;
  };
  const std::vector<Case> cases{
      {"the app's provider",
       false,
       {{"0", "Active Projects"}, {"0", "Published Works"}, {"0", "Portfolio Views"}, {"0%", "AI Usage"},
        {"0 B", "Storage"}}},
      {"the sample state",
       true,
       {{"12", "Active Projects"},
        {"3", "Published Works"},
        {"1.2k", "Portfolio Views"},
        {"48", "Followers"},
        {"2", "Collaborations"},
        {"17", "Asset Sales"},
        {"86%", "AI Usage"},
        {"1.8 GB", "Storage"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ProviderOverride> overrides;
    if (c.demo) {
      overrides.push_back(
          creatorStudioProvider.overrideWith([] { return std::make_shared<CreatorStudioController>(true); }));
    }
    ProviderContainer providers(std::move(overrides));
    DashboardMetricsScreen screen(providers);
    EXPECT_EQ(metricCards(screen), c.cards);
  }
}

// How a screen is arranged at its current width.
QString arrangementOf(QWidget& screen) {
  if (auto* side = screen.findChild<SidePanelLayout*>()) return side->isWide() ? "side panel" : "list";
  QStringList sides;
  for (ResponsiveView* view : screen.findChildren<ResponsiveView*>()) {
    if (auto* grid = view->findChild<RatioGrid*>()) {
      sides << QStringLiteral("%1 columns").arg(grid->columns());
    } else {
      sides << (view->isWide() ? "wide" : "narrow");
    }
  }
  sides.removeDuplicates();
  return sides.join(QLatin1Char('/'));
}

// Whether the two widgets stand side by side (same top, left to right).
std::optional<bool> sideBySide(QWidget& screen, const char* first, const char* second) {
  auto* a = screen.findChild<QWidget*>(QString::fromUtf8(first));
  auto* b = screen.findChild<QWidget*>(QString::fromUtf8(second));
  if (a == nullptr || b == nullptr) return std::nullopt;
  // Both are shown, not squeezed to nothing.
  EXPECT_FALSE(a->visibleRegion().isEmpty()) << first;
  EXPECT_FALSE(b->visibleRegion().isEmpty()) << second;
  const QPoint pa = a->mapTo(&screen, QPoint());
  const QPoint pb = b->mapTo(&screen, QPoint());
  return pa.y() == pb.y() && pb.x() > pa.x();
}

TEST(CreatorScreensTest, EachScreenChangesItsArrangementAtItsBreakpoint) {
  using Make = std::function<QWidget*(ProviderContainer&)>;
  const Make workspace = [](ProviderContainer& p) { return new CreatorWorkspaceScreen(p); };
  const Make metrics = [](ProviderContainer& p) { return new DashboardMetricsScreen(p); };
  const Make portfolio = [](ProviderContainer&) { return new PortfolioBuilderScreen; };
  const Make dashboard = [](ProviderContainer&) { return new CreatorDashboardScreen; };
  const Make overview = [](ProviderContainer&) { return new FinalCreatorDashboardScreen; };
  const Make aiStudio = [](ProviderContainer&) { return new AiStudioScreen; };
  const Make donation = [](ProviderContainer&) { return new DonationScreen; };
  const Make donations = [](ProviderContainer&) { return new DonationDashboardScreen; };
  const Make market = [](ProviderContainer&) { return new MarketplaceWorkspaceScreen; };
  const Make seller = [](ProviderContainer&) { return new SellerCenterScreen; };
  struct Case {
    const char* screen;
    Make make;
    int width;
    const char* arrangement;
    // Two parts that stand side by side only in the wide arrangement.
    const char* first = nullptr;
    const char* second = nullptr;
    bool together = false;
  };
  const std::vector<Case> cases{
      {"workspace", workspace, 699, "2 columns"},
      {"workspace", workspace, 700, "3 columns"},
      {"metrics", metrics, 699, "2 columns"},
      {"metrics", metrics, 700, "4 columns"},
      {"portfolio builder", portfolio, 699, "1 columns"},
      {"portfolio builder", portfolio, 700, "5 columns"},
      {"creator dashboard", dashboard, 899, "narrow", "creator-project-A", "creator-project-B", false},
      {"creator dashboard", dashboard, 900, "wide", "creator-project-A", "creator-project-B", true},
      {"overview", overview, 899, "narrow", "creator-sidebar-horizontal", "creator-sidebar-panel", false},
      {"overview", overview, 900, "wide"},
      {"AI studio", aiStudio, 899, "narrow", "ai-option-Manual", "ai-option-Assisted", false},
      {"AI studio", aiStudio, 900, "wide", "ai-option-Manual", "ai-option-Assisted", true},
      {"support page", donation, 899, "narrow", "donate-One-time", "donate-Subscription", false},
      {"support page", donation, 900, "wide", "donate-One-time", "donate-Subscription", true},
      {"donation dashboard", donations, 899, "narrow", "donation-goal-Monthly Goal", "donation-goal-Supporters", false},
      {"donation dashboard", donations, 900, "wide", "donation-goal-Monthly Goal", "donation-goal-Supporters", true},
      {"marketplace workspace", market, 899, "list"},
      {"marketplace workspace", market, 900, "side panel"},
      {"marketplace workspace", market, 700, "list"},
      {"seller center", seller, 699, "list"},
      {"seller center", seller, 700, "side panel"},
  };
  ProviderContainer providers;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.screen).arg(c.width).toStdString());
    std::unique_ptr<QWidget> screen(c.make(providers));
    screen->resize(c.width, 700);
    screen->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(arrangementOf(*screen), QString::fromUtf8(c.arrangement));
    if (c.first != nullptr) {
      const std::optional<bool> together = sideBySide(*screen, c.first, c.second);
      if (c.together) {
        EXPECT_EQ(together, std::optional<bool>(true));
      } else {
        EXPECT_NE(together, std::optional<bool>(true));
      }
    }
  }
}

TEST(CreatorScreensTest, SidePanelsHaveTheirWidths) {
  struct Case {
    std::function<QWidget*()> make;
    int width;
    const char* panel;
    int panelWidth;
  };
  for (const Case& c : {Case{[] { return new FinalCreatorDashboardScreen; }, 900, "creator-sidebar-panel", 220},
                        Case{[] { return new MarketplaceWorkspaceScreen; }, 900, "side-panel", 240},
                        Case{[] { return new SellerCenterScreen; }, 700, "side-panel", 220}}) {
    std::unique_ptr<QWidget> screen(c.make());
    screen->resize(c.width, 600);
    screen->show();
    QCoreApplication::processEvents();
    auto* panel = screen->findChild<QWidget*>(QString::fromUtf8(c.panel));
    ASSERT_NE(panel, nullptr) << c.panel;
    EXPECT_EQ(panel->width(), c.panelWidth) << c.panel;
  }
}

}  // namespace
}  // namespace zelk
