// The production asset mock-up through the app's route table: what each
// route shows, the three-pane row from 720 wide, and rows that do nothing.
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "design_system/zelk_card.h"
#include "features/production_assets/presentation/production_asset_workspace_screen.h"
#include "support/async/blocking_wait.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// Runs the app's real route table through a router and a visible view, then inspects the page that
// comes up. Each test gets its own router, starting at "/about", and moves it either by location
// or by clicking a tile. Events are drained after each move, resize or click so that the page and
// its layout are settled before anything is read. Widgets are found by object name, and the
// router's location tells whether a click navigated.
class ProductionMockupTest : public ::testing::Test {
 protected:
  ProductionMockupTest() : router(config()) {
    view.resize(1280, 800);
    view.show();
    view.setRouter(&router);
  }
  // Static because the constructor calls it to initialise the router, before the members exist.
  static AppRouterConfig config() {
    AppRouterConfig config;
    config.routes = appRoutes();
    config.initialLocation = QStringLiteral("/about");
    return config;
  }
  // Gives null when the location shows some other page, so callers must check the result before
  // using it.
  ProductionAssetWorkspaceScreen* go(const QString& location) {
    router.go(location);
    drainEvents();
    return qobject_cast<ProductionAssetWorkspaceScreen*>(view.currentPageWidget());
  }
  static QString label(QWidget* screen, const char* name) {
    auto* found = screen->findChild<QLabel*>(QString::fromLatin1(name));
    return found ? found->text() : QStringLiteral("<none>");
  }
  static QStringList sections(QWidget* screen) {
    QStringList out;
    for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("production-mockup-section"))) {
      out << row->accessibleName();
    }
    return out;
  }

  AppRouter router;
  // Declared after the router so that it is destroyed first; it was given a pointer to it.
  RouterView view;
};

TEST_F(ProductionMockupTest, EachRouteShowsItsKindAndNameWithTheKindsSections) {
  // A bare route shows the kind's sample, such as "Coffee Cup", while an id in the path takes the
  // place of the name, so "/props/p9" shows "p9". Neighbouring cases differ in kind, so every step
  // has to change heading and sections.
  const struct {
    const char* location;
    const char* heading;
    const char* name;
    const char* kind;
    QStringList sections;
  } cases[] = {
      {"/props", "PROPS", "Coffee Cup", "PROP",
       {"Overview", "Category", "States", "Materials", "References", "Used In", "Continuity"}},
      {"/vehicles/rover-7", "VEHICLES", "rover-7", "VEHICLE",
       {"Overview", "Specifications", "Components", "Weapons", "Interior", "Variants", "References", "Scenes",
        "Canon"}},
      {"/creatures", "CREATURES", "Byte", "CREATURE",
       {"Identity", "Species", "Physical", "Abilities", "Modes", "References", "Canon"}},
      {"/vehicles", "VEHICLES", "Neo Interceptor", "VEHICLE",
       {"Overview", "Specifications", "Components", "Weapons", "Interior", "Variants", "References", "Scenes",
        "Canon"}},
      {"/creatures/byte-2", "CREATURES", "byte-2", "CREATURE",
       {"Identity", "Species", "Physical", "Abilities", "Modes", "References", "Canon"}},
      {"/props/p9", "PROPS", "p9", "PROP",
       {"Overview", "Category", "States", "Materials", "References", "Used In", "Continuity"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    ProductionAssetWorkspaceScreen* screen = go(QString::fromLatin1(c.location));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->findChild<NotBuiltYetPage*>(), nullptr);
    EXPECT_EQ(label(screen, "production-mockup-heading"), QString::fromLatin1(c.heading));
    EXPECT_EQ(label(screen, "production-mockup-name"), QString::fromLatin1(c.name));
    EXPECT_EQ(label(screen, "production-mockup-preview-name"), QString::fromLatin1(c.name));
    EXPECT_EQ(label(screen, "production-mockup-kind"), QString::fromLatin1(c.kind));
    EXPECT_EQ(sections(screen), c.sections);
  }
  // The written prefix differs from the name of the enum, so the text can't be derived from the
  // type.
  EXPECT_EQ(productionAssetKindText(ProductionMockupKind::vehicle), QStringLiteral("ProductionAssetKind.vehicle"));
}

TEST_F(ProductionMockupTest, ThePanesStandInARowFrom720AndNothingReactsToAPress) {
  ProductionAssetWorkspaceScreen* screen = go(QStringLiteral("/props"));
  ASSERT_NE(screen, nullptr);
  // 719 and 720 pin both sides of the limit, and 400 after 1280 checks that the row folds back
  // into a column.
  const std::pair<int, bool> widths[] = {{719, false}, {720, true}, {1280, true}, {400, false}};
  for (const auto& [width, wide] : widths) {
    view.resize(width, 800);
    drainEvents();
    // The limit applies to the screen's own width, so the cases mean something only if the screen
    // fills the view.
    ASSERT_EQ(screen->width(), width);
    EXPECT_EQ(screen->isWide(), wide) << width;
    // Both panes are looked up again after each resize, since a change of layout may replace them.
    QWidget* navigator = screen->findChild<QWidget*>(QStringLiteral("production-mockup-navigator"));
    QWidget* inspector = screen->findChild<QWidget*>(QStringLiteral("production-mockup-inspector"));
    if (wide) {
      EXPECT_EQ(navigator->width(), 220);
      EXPECT_EQ(inspector->width(), 260);
      // Equal tops, measured in the screen's coordinates, mean the panes stand side by side; in
      // the column the navigator lies above the inspector.
      EXPECT_EQ(navigator->mapTo(screen, QPoint()).y(), inspector->mapTo(screen, QPoint()).y());
    } else {
      EXPECT_LT(navigator->mapTo(screen, QPoint()).y(), inspector->mapTo(screen, QPoint()).y());
      EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("production-mockup-column")), nullptr);
    }
  }
  // Back to the wide layout before the widgets are recorded, so the resize can't be what changes
  // them.
  view.resize(1280, 800);
  drainEvents();
  // The list holds pointers, so comparing it after the clicks notices a widget that was added,
  // removed or replaced, even if the page looks the same.
  const QList<QWidget*> before = screen->findChildren<QWidget*>();
  QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("production-mockup-asset-row")), Qt::LeftButton);
  for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("production-mockup-section"))) {
    QTest::mouseClick(row, Qt::LeftButton);
  }
  drainEvents();
  EXPECT_EQ(router.currentLocation(), QStringLiteral("/props"));
  EXPECT_EQ(view.currentPageWidget(), screen);
  EXPECT_EQ(screen->findChildren<QWidget*>(), before);
}

TEST_F(ProductionMockupTest, TheModuleHubsPropsTileOpensTheMockup) {
  router.go(QStringLiteral("/modules"));
  drainEvents();
  // The hub sits inside the page widget, so it is searched for among the children instead of
  // casting the page.
  auto* hub = view.currentPageWidget()->findChild<ModuleHubScreen*>();
  ASSERT_NE(hub, nullptr);
  auto* tile = hub->findChild<ModuleTile*>(QStringLiteral("module-props"));
  ASSERT_NE(tile, nullptr);
  // The click goes to the card inside the tile, the part that takes the press.
  QTest::mouseClick(tile->card(), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(router.currentLocation(), QStringLiteral("/props"));
  // The page is fetched again because the click has moved the router away from the hub.
  auto* screen = qobject_cast<ProductionAssetWorkspaceScreen*>(view.currentPageWidget());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->kind(), ProductionMockupKind::prop);
}

}  // namespace
}  // namespace zelk::testing
