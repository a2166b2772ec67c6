// Through the app's route table: from the project's desktop shell to the
// asset library, narrowing, layouts remembered by a new app over the same
// preferences, a tap that selects, and a created story item.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "assets_fixture.h"
#include "core/platform/text_scale.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "project_store/selection/selection_controller.h"
#include "projects/screen_window.h"
#include "support/fake_preferences.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Drives the asset library through the app's routes, from the project shell to the library and its
// dialogs, then again in a second app. startApp() builds window, router and view over the current
// container, and stopApp() takes them down in the reverse direction of their use. The fake
// preferences outlive both apps, which is how the remembered layout is checked. Screens appear
// some time after a click, so find() and library() wait for them.
class AssetLibraryJourneyTest : public AssetsProjectTest {
 protected:
  AssetLibraryJourneyTest() { container = makeContainer({userPreferencesProvider.overrideWithValue(preferences)}); }
  // This runs before the base class and its container are destroyed, so no screen is left using
  // providers that have gone.
  ~AssetLibraryJourneyTest() override { stopApp(); }

  void startApp(const QString& location) {
    stopApp();
    window = std::make_unique<ScreenWindow>();
    AppRouterConfig config;
    AppRouteContext context;
    // The routes get a bare pointer, so the container may be replaced only after stopApp().
    context.providers = container.get();
    config.routes = appRoutes(context);
    config.initialLocation = location;
    router = std::make_unique<AppRouter>(std::move(config));
    view = window->show(new RouterView);
    view->setRouter(router.get());
  }
  void stopApp() {
    // The view lets go of the router first, then the window goes and the view with it, and the
    // router last. In another order the view could reach a router already destroyed. Before the
    // first start all of these are null and only the events are drained.
    if (view != nullptr) view->setRouter(nullptr);
    window.reset();
    view = nullptr;
    router.reset();
    drainEvents();
  }
  template <class W>
  W* find(const QString& name = {}) {
    W* found = nullptr;
    // An empty name matches any child of type W. If none turns up in time the result is null,
    // which callers have to check.
    waitUntil([&] { return (found = window->window.findChild<W*>(name)) != nullptr; });
    return found;
  }
  AssetBrowserScreen* library() {
    AssetBrowserScreen* screen = find<AssetBrowserScreen>();
    // The outcome of the wait is ignored: a screen without assets is still returned, and the
    // test's own checks tell the difference.
    if (screen != nullptr) waitUntil([&] { return !screen->paging().source().empty(); });
    return screen;
  }
  static QStringList shown(const AssetBrowserScreen& screen) {
    QStringList names;
    // items() is the part of the results paged in so far, not the whole source.
    for (const SearchableAssetRef& asset : screen.paging().items()) names << asset->name;
    return names;
  }

  std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
  std::unique_ptr<ScreenWindow> window;
  std::unique_ptr<AppRouter> router;
  RouterView* view = nullptr;
};

TEST_F(AssetLibraryJourneyTest, FromTheShellToTheLibraryAndBackWithWhatWasChosen) {
  asset(QStringLiteral("w1"), QStringLiteral("Ashen Blade"), QStringLiteral("weapon"));
  asset(QStringLiteral("w2"), QStringLiteral("Spear of Reeds"), QStringLiteral("weapon"));
  asset(QStringLiteral("a1"), QStringLiteral("Warden's Plate"), QStringLiteral("armor"));
  session->database().execute(QStringLiteral("UPDATE assets SET favorite = 1 WHERE id = 'w2'"));

  startApp(QStringLiteral("/studio/") + projectId());
  auto* search = find<QToolButton>(QStringLiteral("top-bar-destination-search"));
  ASSERT_NE(search, nullptr);
  search->click();
  AssetBrowserScreen* screen = library();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/assets"));

  auto* field = screen->findChild<QLineEdit*>(QStringLiteral("asset-browser-search"));
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("type:weapon"));
  // The armour drops out and the two weapons keep their order. There is no wait, so typing has to
  // narrow the list at once.
  EXPECT_EQ(shown(*screen), (QStringList{QStringLiteral("Ashen Blade"), QStringLiteral("Spear of Reeds")}));
  screen->findChild<QToolButton*>(QStringLiteral("asset-browser-favorites"))->click();
  // The favourites button adds to the typed query rather than replacing it: both weapons pass
  // "type:weapon", but only w2 was marked as a favourite.
  EXPECT_EQ(shown(*screen), QStringList{QStringLiteral("Spear of Reeds")});

  // The second choice must win over the first, both in the preferences and in the layout that the
  // next click is aimed at.
  screen->findChild<QToolButton*>(QStringLiteral("asset-browser-list-view"))->click();
  screen->findChild<QToolButton*>(QStringLiteral("asset-browser-compact-view"))->click();
  QTest::mouseClick(screen->resultsViewport(), Qt::LeftButton, {},
                    screen->visualRectOf(QStringLiteral("w2")).center());
  auto* detail = openDialog<QDialog>();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->objectName(), QStringLiteral("asset-detail-dialog"));
  detail->findChild<QPushButton*>(QStringLiteral("asset-detail-close"))->click();
  EXPECT_EQ(container->read(selectionProvider),
            (SelectionModel{QStringLiteral("w2"), AssetType::weapon, projectId()}));

  // A new app over the same preferences opens the compact list.
  stopApp();
  // The app is already down, so the session and the project can be closed and the container
  // replaced. Only the preferences and the project's files carry over, so a compact layout in the
  // new app must come from the preferences.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  container = makeContainer({userPreferencesProvider.overrideWithValue(preferences)});
  session = open(projectId());
  startApp(QStringLiteral("/assets"));
  screen = library();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->viewMode(), AssetViewMode::compact);

  screen->findChild<QAbstractButton*>(QStringLiteral("asset-browser-create-fab"))->click();
  auto* create = openDialog<QDialog>();
  ASSERT_NE(create, nullptr);
  QTest::keyClicks(create->findChild<QLineEdit*>(QStringLiteral("create-asset-name-field")), QStringLiteral("Lamp"));
  auto* type = create->findChild<QComboBox*>(QStringLiteral("create-asset-type-field"));
  type->setCurrentIndex(type->findText(QStringLiteral("story item")));
  create->findChild<QPushButton*>(QStringLiteral("create-asset-submit-button"))->click();
  // The list is read again after the dialog stores the asset, so the name is waited for.
  ASSERT_TRUE(waitUntil([&] { return shown(*screen).contains(QStringLiteral("Lamp")); }));
  screen->findChild<QComboBox*>(QStringLiteral("asset-browser-kind"))->setCurrentText(QStringLiteral("prop"));
  // The other assets are weapons and armour, so finding "Lamp" alone under "prop" also shows which
  // kind a story item was given.
  EXPECT_EQ(shown(*screen), QStringList{QStringLiteral("Lamp")});
}

}  // namespace
}  // namespace zelk::testing
