// The preview screens as a user reaches them: from the module hub through
// the real router and desktop shell, and the two cinematic production routes
// outside the shells.
#include "app/modules/module_catalog.h"
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "features/cinema/application/cinema_controller.h"
#include "features/cinema/presentation/cinema_workspace_screen.h"
#include "features/cinematic_production/presentation/cinematic_production_workspace_screen.h"
#include "features/cinematic_production/presentation/production_validation_center_screen.h"
#include "features/multiverse/presentation/universe_switcher_screen.h"
#include "previews/preview_probe.h"
#include "projects/screen_window.h"
#include "shared/widgets/preview/preview_mark_row.h"
#include "shell/shell_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zelk {
namespace {

using testing::waitUntil;

// Runs the app's own route table through a RouterView with simulated clicks, then compares the
// screen, title, location and provider state that result. A journey begins with startApp, which
// fills window, appRouter and view; location, find and openFromHub read those members, so they
// must not be called earlier. Module screens are opened through openFromHub, which goes back to
// the hub first and so can be called for one module after another in the same app. The last test
// needs no clicks: it builds its own providers, router and view and visits each location directly.
class PreviewJourney : public testing::ShellTest {
 protected:
  // The order matters: the view lets go of the router while both exist, then the window goes, then
  // the router. Left to the members' own destruction, appRouter would go before window, because
  // members die in reverse order of declaration. The null check covers a test that never called
  // startApp. Events are drained last, while the base class and its container are still alive.
  ~PreviewJourney() override {
    if (view != nullptr) view->setRouter(nullptr);
    window.reset();
    appRouter.reset();
    testing::drainEvents();
  }

  void startApp(const QString& location) {
    window = std::make_unique<testing::ScreenWindow>();
    AppRouterConfig config;
    AppRouteContext context;
    // The routes get a plain pointer, so the container has to outlive the router built from them.
    context.providers = container.get();
    config.routes = appRoutes(context);
    config.initialLocation = location;
    appRouter = std::make_unique<AppRouter>(std::move(config));
    view = window->show(new RouterView);
    view->setRouter(appRouter.get());
  }
  QString location() const { return appRouter->currentLocation().value_or(QString()); }
  template <class W>
  W* find(const QString& name = {}) {
    W* found = nullptr;
    // Each poll searches again, so a screen that is built only after navigation is still found.
    // With no name given the search goes by type alone. Null means that the last poll found no
    // match.
    waitUntil([&] { return (found = window->window.findChild<W*>(name)) != nullptr && found->isVisible(); });
    return found;
  }

 public:
  // Opens a module from its hub tile and returns the screen's app-bar title.
  QString openFromHub(const ModuleCatalogEntry& entry, const QString& screenName) {
    // Failures are returned as text instead of asserted, so the caller's comparison with the
    // expected title prints the step that went wrong, such as "no hub".
    appRouter->go(QStringLiteral("/modules"));
    auto* hub = find<ModuleHubScreen>();
    if (hub == nullptr) return QStringLiteral("no hub");
    // The click goes to the card inside the tile, not to the tile itself.
    QTest::mouseClick(hub->findChild<ModuleTile*>(QStringLiteral("module-") + entry.id)->card(), Qt::LeftButton);
    if (!waitUntil([&] { return location() == entry.route; })) return QStringLiteral("not at ") + entry.route;
    // The caller knows the screen only by its object name, so the lookup uses plain QWidget with
    // that name.
    QWidget* screen = find<QWidget>(screenName);
    if (screen == nullptr) return QStringLiteral("no ") + screenName;
    const auto* bar = screen->findChild<ZelkAppBar*>();
    return bar != nullptr ? bar->titleLabel()->text() : QStringLiteral("no app bar");
  }

 protected:

  std::unique_ptr<testing::ScreenWindow> window;
  std::unique_ptr<AppRouter> appRouter;
  // Null until startApp runs; the destructor relies on that.
  RouterView* view = nullptr;
};

// One expected module: its catalog id, the object name of its screen and the title in its app bar.
struct ModuleScreen {
  const char* id;
  const char* screen;
  const char* title;
};

// A free function cannot reach the fixture's protected members, which is why openFromHub is
// public. The ASSERT in here leaves only this function; the calling test carries on.
void expectEveryModuleOfGroupsOpens(PreviewJourney& journey, const QStringList& groups,
                                    std::initializer_list<ModuleScreen> expected) {
  QStringList ids;
  for (const ModuleScreen& module : expected) ids << QString::fromLatin1(module.id);
  QStringList listed;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    // Entries the caller did not name are left out. The comparison below therefore checks that
    // each expected id is in one of the groups and that the ids are given in catalog order.
    if (groups.contains(entry.group) && ids.contains(entry.id)) listed << entry.id;
  }
  EXPECT_EQ(listed, ids);
  for (const ModuleScreen& module : expected) {
    SCOPED_TRACE(module.id);
    const ModuleCatalogEntry* entry = nullptr;
    for (const ModuleCatalogEntry& candidate : moduleCatalog()) {
      // The pointer is used after the loop, so moduleCatalog() must hand out a lasting list and
      // not a temporary.
      if (candidate.id == QLatin1String(module.id)) entry = &candidate;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(journey.openFromHub(*entry, QString::fromLatin1(module.screen)), QString::fromUtf8(module.title));
  }
}

TEST_F(PreviewJourney, EveryCinemaGameAndWorldModuleOpensItsScreenFromTheHub) {
  startApp(QStringLiteral("/modules"));
  expectEveryModuleOfGroupsOpens(
      *this, {QStringLiteral("Cinema & Production"), QStringLiteral("Game"), QStringLiteral("World Simulation")},
      {{"cinema", "CinemaWorkspaceScreen", "Cinema"},
       {"animatic-preview", "AnimaticPreviewScreen", "Animatic Preview"},
       {"branch-preview", "BranchPreviewScreen", "Branch Preview"},
       {"continuity-checker", "CinematicContinuityCheckerScreen", "Continuity Checker"},
       {"performance-preview", "PerformancePreviewScreen", "Performance Preview"},
       {"preview-modes", "PreviewModesScreen", "Preview Modes"},
       {"shot-status", "ShotStatusDashboardScreen", "Shot Status"},
       {"cinematic-production", "CinematicProductionWorkspaceScreen", "Cinematic Production"},
       {"production-validation", "ProductionValidationCenterScreen", "Production Validation Center"},
       {"game-creation", "GameCreationDashboardScreen", "Game"},
       {"level-editor", "LevelEditorScreen", "Level Editor"},
       {"hud-designer", "HudDesignerScreen", "HUD Designer"},
       {"world-simulation", "WorldSimulationWorkspaceScreen", "World Simulation"},
       {"world-health", "WorldHealthDashboardScreen", "World Health"},
       {"event-feed", "EventFeedScreen", "World Events"},
       {"simulation-inspector", "SimulationInspectorScreen", "Simulation Inspector"}});
}

TEST_F(PreviewJourney, EveryMultiverseModuleOpensAndTheSwitcherStartsAgainAtTheCanon) {
  startApp(QStringLiteral("/modules"));
  expectEveryModuleOfGroupsOpens(*this, {QStringLiteral("Multiverse")},
                                 {{"multiverse", "MultiverseWorkspaceScreen", "Multiverse"},
                                  {"multiverse-graph", "MultiverseGraphScreen", "Multiverse Graph"},
                                  {"universe-switcher", "UniverseSwitcherScreen", "Universe"},
                                  {"create-universe", "CreateUniverseWizardScreen", "Create Universe"},
                                  {"variant-inspector", "VariantInspectorScreen", "Variant Inspector"},
                                  {"merge-preview", "MergePreviewScreen", "Merge Preview"},
                                  {"portability-wizard", "PortabilityWizardScreen", "Portability Wizard"}});

  appRouter->go(QStringLiteral("/modules/universe-switcher"));
  auto* switcher = find<UniverseSwitcherScreen>();
  ASSERT_NE(switcher, nullptr);
  // Pressing a row must move the dropdown along with it, which the next check reads.
  QTest::mouseClick(find<PreviewMarkRow>(QStringLiteral("universe-row-Parallel Nexus")), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(find<QComboBox>(QStringLiteral("universe-dropdown"))->currentText(), QStringLiteral("Parallel Nexus"));
  appRouter->go(QStringLiteral("/modules"));
  // Waiting for the hub makes sure the switcher has really been left before it is opened again.
  ASSERT_NE(find<ModuleHubScreen>(), nullptr);
  appRouter->go(QStringLiteral("/modules/universe-switcher"));
  testing::drainEvents();
  // The choice of Parallel Nexus is not carried over to the second visit, unlike the cinema
  // playing flag in the next test.
  EXPECT_EQ(find<QComboBox>(QStringLiteral("universe-dropdown"))->currentText(), QStringLiteral("Canon Prime"));
}

TEST_F(PreviewJourney, ThePlayingFlagSurvivesLeavingTheCinemaRoute) {
  startApp(QStringLiteral("/modules/cinema"));
  QTest::mouseClick(find<QPushButton>(QStringLiteral("cinema-preview")), Qt::LeftButton);
  // The flag is read from the container, not from the screen, so it can be checked whichever page
  // is showing.
  EXPECT_TRUE(container->read(cinemaProvider).isPlaying);
  appRouter->go(QStringLiteral("/modules"));
  ASSERT_NE(find<ModuleHubScreen>(), nullptr);
  testing::drainEvents();
  appRouter->go(QStringLiteral("/modules/cinema"));
  ASSERT_NE(find<CinemaWorkspaceScreen>(), nullptr);
  // Opening the screen a second time must not reset the flag.
  EXPECT_TRUE(container->read(cinemaProvider).isPlaying);
  // Pressing render is what clears the flag, so the test sees it both set and cleared.
  QTest::mouseClick(find<QPushButton>(QStringLiteral("cinema-render")), Qt::LeftButton);
  EXPECT_FALSE(container->read(cinemaProvider).isPlaying);
}

TEST_F(PreviewJourney, ImportAudioShowsItsNoticeOnEveryPressAndValidationReplacesTheWorkspace) {
  startApp(QStringLiteral("/cinematic-production"));
  ASSERT_NE(qobject_cast<CinematicProductionWorkspaceScreen*>(view->currentPageWidget()), nullptr);
  auto* import = find<QPushButton>(QStringLiteral("production-import-audio"));
  ASSERT_NE(import, nullptr);
  NoticeHost* notices = NoticeHost::of(import);
  ASSERT_NE(notices, nullptr);
  // A QPointer turns null when its notice is deleted. A new notice that happens to get the old
  // address is therefore still counted as new. On the first press it is null.
  QPointer<ZelkNotice> previous;
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_NE(notices->current(), nullptr);
    EXPECT_NE(notices->current(), previous.data());
    EXPECT_EQ(window->notice(), QStringLiteral("Audio import siap melalui Audio Import Service."));
    previous = notices->current();
  }
  // Importing only shows a notice; it does not navigate.
  EXPECT_EQ(location(), QStringLiteral("/cinematic-production"));

  QTest::mouseClick(find<QPushButton>(QStringLiteral("production-validation-center")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String("/production-validation"); }));
  // One page and nothing to pop: the validation centre took the workspace's place instead of being
  // stacked on it.
  EXPECT_EQ(appRouter->pages().size(), 1u);
  EXPECT_FALSE(appRouter->canPop());
  auto* centre = qobject_cast<ProductionValidationCenterScreen*>(view->currentPageWidget());
  ASSERT_NE(centre, nullptr);
  const QStringList before = testing::visibleTexts(centre);
  EXPECT_TRUE(before.contains(QStringLiteral("0 validation issue(s)")));
  EXPECT_TRUE(before.contains(QStringLiteral("No production issues found.")));
  QTest::mouseClick(find<QAbstractButton>(QStringLiteral("production-validation-refresh")), Qt::LeftButton);
  testing::drainEvents();
  // Refreshing keeps the same page widget and, with no issues to report, the same texts.
  EXPECT_EQ(view->currentPageWidget(), centre);
  EXPECT_EQ(testing::visibleTexts(centre), before);
}

TEST(PreviewRoutes, NoPreviewModuleOrProductionRouteSaysNotBuiltYet) {
  // Declared before the router and the view, so it is destroyed after both; the routes hold a
  // pointer to it.
  ProviderContainer providers;
  AppRouteContext context;
  context.providers = &providers;
  AppRouterConfig config;
  config.routes = appRoutes(context);
  config.initialLocation = QStringLiteral("/about");
  AppRouter router(std::move(config));
  RouterView view;
  view.setRouter(&router);
  const QStringList groups = {QStringLiteral("Cinema & Production"), QStringLiteral("Game"),
                              QStringLiteral("World Simulation"), QStringLiteral("Multiverse")};
  QStringList locations = {QStringLiteral("/cinematic-production"), QStringLiteral("/production-validation")};
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    if (groups.contains(entry.group) && entry.hasScreen()) locations << entry.route;
  }
  // Two production routes plus 21 catalog routes make 23. Adding a module with a screen to one of
  // these groups changes the sum, and this line must follow.
  EXPECT_EQ(locations.size(), 2 + 7 + 3 + 4 + 7);
  for (const QString& location : locations) {
    SCOPED_TRACE(location.toStdString());
    router.go(location);
    ASSERT_NE(view.currentPageWidget(), nullptr);
    // The placeholder may be the page itself or sit inside a page that wraps it, so both are
    // checked.
    EXPECT_EQ(qobject_cast<NotBuiltYetPage*>(view.currentPageWidget()), nullptr);
    EXPECT_EQ(view.currentPageWidget()->findChild<NotBuiltYetPage*>(), nullptr);
  }
}

}  // namespace
}  // namespace zelk
