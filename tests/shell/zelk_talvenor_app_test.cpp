// The root view of a normal run: the intro splash, then where the start-up
// session is sent; history and notices work for the screens it shows.
#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "app/shell/zelk_app_shell.h"
#include "app/splash/splash_screen.h"
#include "app/zelk_talvenor_app.h"
#include "core/auth/auth_providers.h"
#include "core/platform/system_appearance.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "design_system/zelk_theme_context.h"
#include "features/auth/presentation/login_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "shell/shell_fixture.h"
#include "support/fake_preferences.h"

#include <QLabel>

namespace zelk {
namespace {

using testing::waitUntil;

// Drives the app's root widget through a start once per start-up session, from the splash to the
// page where that session lands. Each case builds its own providers and a desktop fixed to light,
// then the app in an inner scope, so the app is destroyed before the objects it was built with.
// The router's location and the widget really shown are checked separately, because one could
// change without the other. The theme context is shared by the whole process, so it is reset
// between cases.
class LightDesktop final : public SystemAppearance {
 public:
  bool prefersDark() const override { return false; }
};

// Works out the route from the widgets alone, without asking the router. findChild searches
// descendants but not the page itself, so the placeholder page is tried both as the page and
// inside it. A page of no known kind yields its object name, which then shows up in the failed
// comparison.
QString shownRoute(ZelkTalvenorApp& app) {
  QWidget* page = app.routerView().currentPageWidget();
  if (page == nullptr) return QStringLiteral("<none>");
  if (qobject_cast<SplashScreen*>(page) != nullptr) return QStringLiteral("splash");
  if (qobject_cast<LoginScreen*>(page) != nullptr) return QStringLiteral("/login");
  if (page->findChild<DashboardScreen*>() != nullptr) return QStringLiteral("/dashboard");
  auto* notBuilt = qobject_cast<NotBuiltYetPage*>(page);
  if (notBuilt == nullptr) notBuilt = page->findChild<NotBuiltYetPage*>();
  return notBuilt != nullptr ? notBuilt->location() : page->objectName();
}

TEST(ZelkTalvenorApp, ShowsTheIntroSplashThenWhereTheStartupSessionIsSent) {
  struct Case {
    const char* name;
    std::optional<AuthSession> session;
    QString after;
    bool inAppShell;
  };
  const std::vector<Case> cases = {
      {"offline", AuthSession::offline(), "/dashboard", true},
      // Local first: with nothing stored the start is offline.
      {"no session", std::nullopt, "/dashboard", true},
      {"signed out", AuthSession::signedOut(), "/login", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderContainer providers({initialAuthSessionProvider.overrideWithValue(c.session),
                                 themePreferenceStoreProvider.overrideWithValue(
                                     std::make_shared<UserPreferencesThemePreferenceStore>(
                                         std::make_shared<testing::FakePreferences>()))});
    LightDesktop desktop;
    {
      ZelkTalvenorApp app(providers, desktop);
      app.resize(1280, 720);
      app.show();
      EXPECT_TRUE(ZelkThemeContext::instance().hasTheme());
      EXPECT_EQ(app.router().currentLocation(), QString("/splash?intro=1"));
      EXPECT_EQ(shownRoute(app), "splash");

      // The splash's own time, waited for once; never a measurement.
      ASSERT_TRUE(waitUntil([&] { return app.router().currentLocation() == c.after; }));
      EXPECT_EQ(shownRoute(app), c.after);
      EXPECT_EQ(app.routerView().currentPageWidget()->findChild<ZelkAppShell*>() != nullptr ||
                    qobject_cast<ZelkAppShell*>(app.routerView().currentPageWidget()) != nullptr,
                c.inAppShell);
      testing::drainEvents();
      // Neither the splash nor the login page counts as history: the two dashboard cases end with
      // one entry, the signed-out case with none.
      EXPECT_EQ(app.history().entries(), c.inAppShell ? QStringList({"/dashboard"}) : QStringList());

      NoticeHost* notices = NoticeHost::of(app.routerView().currentPageWidget());
      // The lookup starts at the shown page and must arrive at the app's own host. The assertion
      // stops the test here on a mismatch, since the pointer is used next.
      ASSERT_EQ(notices, &app.notices());
      notices->show(QStringLiteral("Saved."));
      ASSERT_NE(notices->current(), nullptr);
      EXPECT_EQ(notices->current()->parentWidget(), &app);
    }
    // Comes after the inner scope, when no app widget is left that could still use the theme.
    ZelkThemeContext::instance().reset();
  }
}

}  // namespace
}  // namespace zelk
