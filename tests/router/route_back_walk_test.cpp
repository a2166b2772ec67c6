// Every page of the app's route table, pushed over another page, offers the
// way back: a visible back button, and each of the keyboard's and the
// mouse's ways out (taken in turn: the button, Escape, Alt+Left, the mouse's
// back button) returns to the page below. Opened in place of the module hub,
// as the hub's tiles open them, every page leads back to the hub the same
// ways (a shell's page by its top bar's button, Alt+Left and the mouse: its
// Escape belongs to the screen inside). The walks are cut into parts that
// ctest runs side by side, each taking every so-many-th page so that slow
// pages, which sit together in the table, are shared out; together they
// walk every page.
#include "app/navigation/attach_navigation_history.h"
#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/text_scale.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_card.h"
#include "projects/screen_window.h"
#include "support/async/wait_until.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

constexpr const char* kBase = "/about";
constexpr int kWalkParts = 6;

// As waitUntil, with a short guard: some pages are expected to fail.
bool within(int milliseconds, const std::function<bool()>& done) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Pages a user never reaches by a push: the start, sign-in and the base.
bool walked(const AppRoute& route) {
  const QString path = route.pattern.text();
  if (!route.builder || path.contains(QLatin1Char(':'))) return false;
  for (const char* skipped : {"/splash", "/login", "/register", "/forgot-password", kBase}) {
    if (path == QLatin1String(skipped)) return false;
  }
  return true;
}

class RouteBackWalkTest : public ::testing::TestWithParam<int> {
 protected:
  RouteBackWalkTest() {
    providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        userPreferencesProvider.overrideWithValue(std::static_pointer_cast<Preferences>(preferences)),
        credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(credentials)),
        fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    AppRouteContext context;
    context.providers = providers.get();
    context.history = &history;
    AppRouterConfig config;
    config.routes = appRoutes(context);
    config.initialLocation = QString::fromLatin1(kBase);
    router = std::make_unique<AppRouter>(std::move(config));
    router->addDisposeAction(attachNavigationHistory(*router, [this](const QString& location) { history.record(location); }));
    view = window.show(new RouterView);
    view->setHistory(&history);
    view->setRouter(router.get());
    window.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window.window));
  }
  ~RouteBackWalkTest() override {
    view->setRouter(nullptr);
    drainEvents();
  }

  QToolButton* visibleBack() const {
    for (const char* name : {"app-bar-back", "top-bar-back"}) {
      for (auto* button : view->findChildren<QToolButton*>(QString::fromLatin1(name))) {
        if (button->isVisible() && button->isEnabled()) return button;
      }
    }
    return nullptr;
  }
  bool backAtBase() const {
    return router->currentLocation() == QString::fromLatin1(kBase) && router->pages().size() == 1;
  }

  NavigationHistoryController history;
  std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
  std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::unique_ptr<ProviderContainer> providers;
  std::unique_ptr<AppRouter> router;
  ScreenWindow window{QSize(1400, 900)};
  RouterView* view = nullptr;
};

TEST_P(RouteBackWalkTest, EveryPushedPageOffersTheWayBackByButtonKeysAndMouse) {
  enum class Way { button, escape, altLeft, mouseBack };
  const Way ways[] = {Way::button, Way::escape, Way::altLeft, Way::mouseBack};
  QStringList withoutButton;
  QStringList notLeft;
  int walkedCount = 0;
  std::vector<QString> paths;
  for (const AppRoute& route : router->routes()) {
    if (walked(route)) paths.push_back(route.pattern.text());
  }
  std::size_t mine = 0;
  for (std::size_t index = std::size_t(GetParam()); index < paths.size(); index += kWalkParts) {
    ++mine;
    const QString& path = paths[index];
    SCOPED_TRACE(path.toStdString());
    router->push(path);
    drainEvents();
    // A page that sends the user elsewhere as it opens is not a pushed page.
    if (router->pages().size() != 2 || router->currentLocation() != path) {
      router->go(QString::fromLatin1(kBase));
      drainEvents();
      continue;
    }
    QToolButton* button = nullptr;
    // The account centre's bar never shows a back button; the keys and the
    // mouse still lead back from it.
    // There the wait for a button would only run out.
    const bool noButtonByDesign = path == QLatin1String("/account/cloud-center");
    if (noButtonByDesign) {
      button = visibleBack();
    } else if (!within(2000, [&] { return (button = visibleBack()) != nullptr; })) {
      withoutButton << path;
    }
    const Way way = button == nullptr && ways[index % 4] == Way::button ? Way::escape : ways[index % 4];
    ++walkedCount;
    // Escape belongs to a focused text field; nothing holds it here.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QWidget* page = view->currentPageWidget();
    switch (way) {
      case Way::button:
        if (button != nullptr) button->click();
        break;
      case Way::escape: QTest::keyClick(&window.window, Qt::Key_Escape); break;
      case Way::altLeft: QTest::keyClick(&window.window, Qt::Key_Left, Qt::AltModifier); break;
      case Way::mouseBack: QTest::mouseClick(page, Qt::BackButton, {}, QPoint(page->width() / 2, page->height() / 2)); break;
    }
    if (!within(2000, [&] { return backAtBase(); })) {
      notLeft << path + QStringLiteral(" by way ") + QString::number(int(way));
      router->go(QString::fromLatin1(kBase));
    }
    drainEvents();
  }
  // More than thirty pushed pages in all: each part walks more than its
  // share of thirty.
  EXPECT_GT(walkedCount * paths.size(), 30 * mine) << walkedCount << " of " << mine;
  EXPECT_TRUE(withoutButton.isEmpty()) << withoutButton.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(notLeft.isEmpty()) << notLeft.join(QLatin1Char(' ')).toStdString();
}

TEST_P(RouteBackWalkTest, EveryPageOpenedInPlaceOfTheModuleHubLeadsBackToIt) {
  enum class Way { button, escape, altLeft, mouseBack };
  const QString hub = QStringLiteral("/modules");
  const auto atHub = [&] { return router->currentLocation() == hub && router->pages().size() == 1; };
  const auto openHub = [&] {
    router->go(hub);
    drainEvents();
    EXPECT_TRUE(within(2000, [&] { return !history.entries().isEmpty() && history.entries().last() == hub; }));
  };
  std::vector<QString> paths;
  for (const AppRoute& route : router->routes()) {
    if (walked(route) && route.pattern.text() != hub) paths.push_back(route.pattern.text());
  }
  QStringList withoutButton;
  QStringList notLeft;
  int walkedCount = 0;
  std::size_t mine = 0;
  openHub();
  for (std::size_t index = std::size_t(GetParam()); index < paths.size(); index += kWalkParts) {
    ++mine;
    const QString& path = paths[index];
    SCOPED_TRACE(path.toStdString());
    router->go(path);
    drainEvents();
    if (router->currentLocation() != path) {
      openHub();
      continue;
    }
    QWidget* page = view->currentPageWidget();
    const bool shell = page->objectName() == QLatin1String("app-shell") ||
                       page->findChild<QWidget*>(QStringLiteral("top-bar")) != nullptr;
    const bool noButtonByDesign = path == QLatin1String("/account/cloud-center");
    QToolButton* button = nullptr;
    if (!noButtonByDesign && !within(2000, [&] { return (button = visibleBack()) != nullptr; })) withoutButton << path;
    if (noButtonByDesign) within(500, [&] { return history.entries().last() == path; });
    std::vector<Way> ways{Way::button, Way::altLeft, Way::mouseBack};
    if (!shell) ways.push_back(Way::escape);
    Way way = ways[index % ways.size()];
    if (button == nullptr && way == Way::button) way = Way::altLeft;
    ++walkedCount;
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    page = view->currentPageWidget();
    switch (way) {
      case Way::button: button->click(); break;
      case Way::escape: QTest::keyClick(&window.window, Qt::Key_Escape); break;
      case Way::altLeft: QTest::keyClick(&window.window, Qt::Key_Left, Qt::AltModifier); break;
      case Way::mouseBack: QTest::mouseClick(page, Qt::BackButton, {}, QPoint(page->width() / 2, page->height() / 2)); break;
    }
    if (!within(2000, atHub)) notLeft << path + QStringLiteral(" by way ") + QString::number(int(way));
    openHub();
  }
  EXPECT_GT(walkedCount * paths.size(), 30 * mine) << walkedCount << " of " << mine;
  EXPECT_TRUE(withoutButton.isEmpty()) << withoutButton.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(notLeft.isEmpty()) << notLeft.join(QLatin1Char(' ')).toStdString();
}

// The hub's "Export" tile opens the export page in place of the hub; its bar's
// back button, Escape and Alt+Left each lead back to the hub.
TEST_F(RouteBackWalkTest, TheModuleHubsExportTileLeadsToAPageWithTheWayBack) {
  const QString hub = QStringLiteral("/modules");
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    router->go(hub);
    ASSERT_TRUE(within(2000, [&] { return !history.entries().isEmpty() && history.entries().last() == hub; }));
    auto* tile = view->currentPageWidget()->findChild<QWidget*>(QStringLiteral("module-project-export"));
    ASSERT_NE(tile, nullptr);
    auto* card = tile->findChild<ZelkCard*>();
    ASSERT_NE(card, nullptr);
    // The project group is the hub's last: scrolled to, as a user would.
    for (auto* scroll : view->currentPageWidget()->findChildren<QScrollArea*>()) {
      if (scroll->isAncestorOf(tile)) scroll->ensureWidgetVisible(tile);
    }
    drainEvents();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    ASSERT_TRUE(within(2000, [&] { return router->currentLocation() == QStringLiteral("/project-export"); }));
    QToolButton* button = nullptr;
    ASSERT_TRUE(within(2000, [&] { return (button = visibleBack()) != nullptr; }));
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    if (way == 0) button->click();
    if (way == 1) QTest::keyClick(&window.window, Qt::Key_Escape);
    if (way == 2) QTest::keyClick(&window.window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(within(2000, [&] { return router->currentLocation() == hub && router->pages().size() == 1; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, RouteBackWalkTest, ::testing::Range(0, kWalkParts));

}  // namespace
}  // namespace zelk::testing
