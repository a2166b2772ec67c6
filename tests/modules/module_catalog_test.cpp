// The module catalogue as the hub, the route table and the desktop shell read
// it, and the routes it adds.
#include "app/modules/module_catalog.h"
#include "app/modules/module_catalog_routes.h"
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/plugins/plugin_manager_route.h"
#include "app/plugins/plugin_manager_screen.h"
#include "app/router/app_router.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "core/plugin/demo_plugin.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Checks the module catalogue from the list itself up to clicks in a running router. The first
// tests read moduleCatalog() directly for its grouping, ids, routes and titles. The later ones
// turn it into routes with moduleCatalogRoutes(), giving a RecordingShell as the wrapper, and open
// those routes through an AppRouter and a RouterView. The expected numbers are written out, so
// adding or removing a module means changing the group sizes, the total of 82 and, if it has a
// screen, each 53.
TEST(ModuleCatalog, GroupsAreContiguousInTheirOrderWithTheirSizes) {
  // The sizes add up to 82, the catalogue size checked in the next test.
  const std::vector<std::pair<QString, int>> expected = {
      {"Cinema & Production", 12}, {"Creator", 10},   {"Game", 3},     {"Marketplace", 8},
      {"Multiverse", 7},           {"Release & Publishing", 6},    {"World Simulation", 4},
      {"Platform", 5},             {"Workflow & Automation", 6},   {"AI Tools", 3},
      {"Engines", 11},             {"Project", 7}};
  std::vector<std::pair<QString, int>> groups;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    // A new pair starts whenever the group differs from the one just before it. A group split into
    // two runs would therefore appear twice and fail the comparison, even if its total were right.
    if (groups.empty() || groups.back().first != entry.group) groups.emplace_back(entry.group, 0);
    ++groups.back().second;
  }
  EXPECT_EQ(groups, expected);
}

TEST(ModuleCatalog, IdsAndRoutesAreUniqueWellFormedAndEveryIconExists) {
  // Words of lower-case letters and digits joined by single hyphens: "creator-ai-studio" matches,
  // while "creator--ai" and "-ai" do not.
  const QRegularExpression idForm(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
  // Every slash must be followed by at least one character, so a bare "/", a trailing slash and a
  // query are all refused.
  const QRegularExpression routeForm(QStringLiteral("^(/[a-z0-9-]+)+$"));
  QSet<QString> ids;
  QSet<QString> routes;
  int screens = 0;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    SCOPED_TRACE(entry.id.toStdString());
    EXPECT_TRUE(idForm.match(entry.id).hasMatch());
    EXPECT_TRUE(routeForm.match(entry.route).hasMatch()) << entry.route.toStdString();
    EXPECT_FALSE(entry.title.isEmpty());
    EXPECT_FALSE(ids.contains(entry.id));
    EXPECT_FALSE(routes.contains(entry.route));
    ids.insert(entry.id);
    routes.insert(entry.route);
    // A null pixmap means that the icon name could not be drawn, which catches a misspelt name in
    // the catalogue.
    EXPECT_FALSE(ZelkIcons::pixmap(entry.icon, 20, Qt::black).isNull()) << entry.icon.toStdString();
    if (entry.hasScreen()) {
      ++screens;
    } else {
      // A module without a screen of its own points at another route; one
      // under "/modules/" would lead nowhere.
      EXPECT_FALSE(entry.route.startsWith(QStringLiteral("/modules"))) << entry.route.toStdString();
    }
  }
  // With 53 screens among 82 entries, the remaining 29 point at routes that are defined elsewhere.
  EXPECT_EQ(moduleCatalog().size(), 82u);
  EXPECT_EQ(screens, 53);
}

TEST(ModuleCatalog, ModulesWithALocationOfTheirOwn) {
  struct Case {
    const char* id;
    const char* route;
    bool screen;
  };
  // The first three have a screen, two of them outside "/modules/"; the last three only lead to
  // another route.
  for (const Case& c : {Case{"cinema", "/modules/cinema", true}, Case{"donation", "/donation", true},
                        Case{"welcome", "/onboarding", true}, Case{"plugins", "/plugins", false},
                        Case{"project-lock", "/security/lock", false},
                        Case{"collaboration-comments", "/collaboration/comments", false}}) {
    SCOPED_TRACE(c.id);
    const auto entry = std::find_if(moduleCatalog().begin(), moduleCatalog().end(),
                                     [&](const ModuleCatalogEntry& e) { return e.id == QLatin1String(c.id); });
    // Has to stop the test here, because the lines below dereference the iterator.
    ASSERT_NE(entry, moduleCatalog().end());
    EXPECT_EQ(entry->route, QLatin1String(c.route));
    EXPECT_EQ(entry->hasScreen(), c.screen);
  }
}

TEST(ModuleCatalog, TitleOfALocationIgnoresItsQuery) {
  EXPECT_EQ(moduleCatalogTitle("/modules/creator-final-dashboard"), QStringLiteral("Creator Overview"));
  EXPECT_EQ(moduleCatalogTitle("/donation?from=menu"), QStringLiteral("Support"));
  // A fragment is dropped just like a query.
  EXPECT_EQ(moduleCatalogTitle("/onboarding#top"), QStringLiteral("Welcome"));
  // The lookup also covers entries without a screen of their own.
  EXPECT_EQ(moduleCatalogTitle("/security/lock"), QStringLiteral("Project Lock"));
  // The hub's own location is not a catalogue entry, so it has no title here.
  EXPECT_EQ(moduleCatalogTitle("/modules"), std::nullopt);
  // The path must match as a whole. "/modules/cinema" is a module's route, but a longer path that
  // starts with it is not.
  EXPECT_EQ(moduleCatalogTitle("/modules/cinema/extra"), std::nullopt);
  EXPECT_EQ(moduleCatalogTitle(""), std::nullopt);
}

// A desktop shell stand-in that records what it was given.
struct RecordingShell {
  int calls = 0;
  QWidget* operator()(const ShellContentBuilder& content) {
    ++calls;
    auto* shell = new QWidget;
    shell->setObjectName(QStringLiteral("desktop-shell"));
    auto* layout = new QVBoxLayout(shell);
    // The content is built as a child of the shell, so tests can reach the module's screen with
    // findChild() on the page. The shell itself is returned without a parent, for the caller to
    // place.
    layout->addWidget(content(shell));
    return shell;
  }
};

TEST(ModuleCatalogRoutes, OneRoutePerModuleScreenInCatalogueOrder) {
  // Held by a shared pointer because the wrapper lambda may be copied; all copies then reach the
  // same shell object and its counter.
  auto shell = std::make_shared<RecordingShell>();
  const std::vector<AppRoute> routes = moduleCatalogRoutes([shell](ShellContentBuilder content) {
    return (*shell)(content);
  });
  // Derived from the catalogue rather than written out, so the comparison below checks both the
  // set of routes and their order.
  QStringList expected;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    if (entry.hasScreen()) expected << entry.route;
  }
  QStringList paths;
  for (const AppRoute& route : routes) {
    paths << route.pattern.text();
    EXPECT_TRUE(route.builder) << route.pattern.text().toStdString();
    // Each module route builds a page itself and does not forward to another location.
    EXPECT_FALSE(route.redirect);
  }
  EXPECT_EQ(paths, expected);
  // Stops the test before front() and back() are called on a list that might be empty.
  ASSERT_EQ(paths.size(), 53);
  EXPECT_EQ(paths.front(), QStringLiteral("/modules/cinema"));
  EXPECT_EQ(paths.back(), QStringLiteral("/modules/workflow-library"));
  EXPECT_TRUE(paths.contains(QStringLiteral("/donation")));
  EXPECT_TRUE(paths.contains(QStringLiteral("/onboarding")));
  // Donation and welcome are registered only at "/donation" and "/onboarding", and plugins has no
  // screen, so the catalogue adds no route for it.
  for (const char* absent : {"/modules/donation", "/modules/welcome", "/plugins", "/modules/plugins", "/render"}) {
    EXPECT_FALSE(paths.contains(QLatin1String(absent))) << absent;
  }
}

TEST(ModuleCatalogRoutes, EveryModuleOpensInsideTheShellThroughTheRouter) {
  auto shell = std::make_shared<RecordingShell>();
  // Declared before the router and the view, so it is destroyed after them. The routes are given a
  // pointer to it, and the pages must not outlive it.
  ProviderContainer providers;
  AppRouterConfig config;
  config.routes =
      moduleCatalogRoutes([shell](ShellContentBuilder content) { return (*shell)(content); }, &providers);
  config.initialLocation = QStringLiteral("/modules/cinema");
  AppRouter router(std::move(config));
  RouterView view;
  view.setRouter(&router);
  int opened = 0;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    if (!entry.hasScreen()) continue;
    SCOPED_TRACE(entry.route.toStdString());
    router.go(entry.route);
    QWidget* page = view.currentPageWidget();
    ASSERT_NE(page, nullptr);
    // The outermost widget of the page is the one RecordingShell made, which shows that the route
    // went through the wrapper.
    EXPECT_EQ(page->objectName(), QStringLiteral("desktop-shell"));
    // A module whose own screen has landed shows it; the others show the
    // stand-in that names them.
    const QMap<QString, QString> landed = {
        {QStringLiteral("welcome"), QStringLiteral("WelcomeScreen")},
        {QStringLiteral("tour"), QStringLiteral("OptionalTourScreen")},
        {QStringLiteral("updates"), QStringLiteral("UpdateScreen")},
        {QStringLiteral("cinema"), QStringLiteral("CinemaWorkspaceScreen")},
        {QStringLiteral("animatic-preview"), QStringLiteral("AnimaticPreviewScreen")},
        {QStringLiteral("branch-preview"), QStringLiteral("BranchPreviewScreen")},
        {QStringLiteral("continuity-checker"), QStringLiteral("CinematicContinuityCheckerScreen")},
        {QStringLiteral("performance-preview"), QStringLiteral("PerformancePreviewScreen")},
        {QStringLiteral("preview-modes"), QStringLiteral("PreviewModesScreen")},
        {QStringLiteral("shot-status"), QStringLiteral("ShotStatusDashboardScreen")},
        {QStringLiteral("game-creation"), QStringLiteral("GameCreationDashboardScreen")},
        {QStringLiteral("level-editor"), QStringLiteral("LevelEditorScreen")},
        {QStringLiteral("hud-designer"), QStringLiteral("HudDesignerScreen")},
        {QStringLiteral("world-simulation"), QStringLiteral("WorldSimulationWorkspaceScreen")},
        {QStringLiteral("world-health"), QStringLiteral("WorldHealthDashboardScreen")},
        {QStringLiteral("event-feed"), QStringLiteral("EventFeedScreen")},
        {QStringLiteral("simulation-inspector"), QStringLiteral("SimulationInspectorScreen")},
        {QStringLiteral("multiverse"), QStringLiteral("MultiverseWorkspaceScreen")},
        {QStringLiteral("multiverse-graph"), QStringLiteral("MultiverseGraphScreen")},
        {QStringLiteral("universe-switcher"), QStringLiteral("UniverseSwitcherScreen")},
        {QStringLiteral("create-universe"), QStringLiteral("CreateUniverseWizardScreen")},
        {QStringLiteral("variant-inspector"), QStringLiteral("VariantInspectorScreen")},
        {QStringLiteral("merge-preview"), QStringLiteral("MergePreviewScreen")},
        {QStringLiteral("portability-wizard"), QStringLiteral("PortabilityWizardScreen")},
        {"automation-center", "AutomationCenterScreen"},
        {"automation-templates", "AutomationTemplatesScreen"},
        {"rule-editor", "RuleEditorScreen"},
        {"execution-monitor", "ExecutionMonitorScreen"},
        {"workflow-editor", "WorkflowEditorScreen"},
        {"workflow-library", "WorkflowLibraryScreen"},
        {"publishing-workspace", "PublishingWorkspaceScreen"},
        {"publishing-dashboard", "PublishingDashboardScreen"},
        {"discovery", "DiscoveryHomeScreen"},
        {"public-project-page", "PublicProjectPageScreen"},
        {"revenue", "RevenueDashboardScreen"},
        {"creator-workspace", "CreatorWorkspaceScreen"},
        {"creator-dashboard", "CreatorDashboardScreen"},
        {"creator-final-dashboard", "FinalCreatorDashboardScreen"},
        {"creator-metrics", "DashboardMetricsScreen"},
        {"creator-ai-studio", "AiStudioScreen"},
        {"creator-sidebar", "CreatorSidebarScreen"},
        {"portfolio-builder", "PortfolioBuilderScreen"},
        {"donation", "DonationScreen"},
        {"donation-dashboard", "DonationDashboardScreen"},
        {"mobile-navigation", "MobileNavigationScreen"},
        {"marketplace", "MarketplaceHomeScreen"},
        {"marketplace-workspace", "MarketplaceWorkspaceScreen"},
        {"product-detail", "ProductDetailScreen"},
        {"my-library", "MyLibraryScreen"},
        {"creator-store", "CreatorStoreScreen"},
        {"seller-center", "SellerCenterScreen"},
        {"create-product", "CreateProductWizardScreen"},
        {"agent-permissions", "AgentPermissionScreen"}};
    if (landed.contains(entry.id)) {
      EXPECT_NE(page->findChild<QWidget*>(landed.value(entry.id)), nullptr);
      EXPECT_EQ(page->findChild<NotBuiltYetPage*>(), nullptr);
      ++opened;
      continue;
    }
    auto* standIn = page->findChild<NotBuiltYetPage*>();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->location(), entry.route);
    auto* title = standIn->findChild<QLabel*>(QStringLiteral("not-built-yet-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), entry.title);
    ++opened;
  }
  EXPECT_EQ(opened, 53);
  // A lower bound only: every module needs the shell at least once, but a page may be built more
  // often, for instance the first module, which is also the initial location.
  EXPECT_GE(shell->calls, 53);
}

TEST(ModuleCatalogRoutes, TheHubsTilesGoThroughTheRouterThatBuiltIt) {
  auto shell = std::make_shared<RecordingShell>();
  // One wrapper serves both the module routes and the hub, so the hub page sits inside a shell as
  // well.
  const auto wrap = [shell](ShellContentBuilder content) { return (*shell)(content); };
  AppRouterConfig config;
  config.routes = moduleCatalogRoutes(wrap);
  // The catalogue's routes contain neither "/modules" nor "/plugins", so both are added for the
  // clicks below to have somewhere to start and to arrive.
  config.routes.push_back(moduleHubRoute(wrap));
  config.routes.push_back(pluginManagerRoute());
  config.initialLocation = QStringLiteral("/modules");
  AppRouter router(std::move(config));
  RouterView view;
  view.resize(1000, 700);
  view.show();
  view.setRouter(&router);

  // The page widget is the shell, so the hub has to be searched for among its descendants.
  auto* hub = view.currentPageWidget()->findChild<ModuleHubScreen*>();
  ASSERT_NE(hub, nullptr);
  // The click is sent to the card inside the tile, since a synthetic mouse event goes to exactly
  // the widget it is given.
  QTest::mouseClick(hub->findChild<ModuleTile*>("module-welcome")->card(), Qt::LeftButton);
  EXPECT_EQ(router.currentLocation(), QStringLiteral("/onboarding"));
  // A single page remains, so the tile replaced the hub's location instead of pushing a page on
  // top of it.
  EXPECT_EQ(router.pages().size(), 1u);
  EXPECT_NE(view.currentPageWidget()->findChild<QWidget*>("WelcomeScreen"), nullptr);

  router.go(QStringLiteral("/modules"));
  // The hub is fetched again because the earlier pointer belongs to a page that has been navigated
  // away from.
  hub = view.currentPageWidget()->findChild<ModuleHubScreen*>();
  QTest::mouseClick(hub->findChild<ModuleTile*>("module-plugins")->card(), Qt::LeftButton);
  EXPECT_EQ(router.currentLocation(), QStringLiteral("/plugins"));
  // The plugin route takes no wrapper, so the page widget is the screen itself and a cast is
  // enough.
  auto* plugins = qobject_cast<PluginManagerScreen*>(view.currentPageWidget());
  ASSERT_NE(plugins, nullptr);
  EXPECT_NE(plugins->findChild<QWidget*>(QStringLiteral("plugin-") + DemoPlugin::kId), nullptr);
}

}  // namespace
}  // namespace zelk
