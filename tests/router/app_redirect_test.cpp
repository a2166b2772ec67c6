/*
 * Checks which page the router settles on for each sign-in state, and that the capability guard is
 * asked before that state. The redirect reads the state through a callback each time it judges a
 * location, so a test can change the state and have the router judge again through RouterRefresh.
 * Some checks call appRedirect() for a single step, others go through a router, which follows
 * redirects to their end.
 */
#include "app/router/app_redirect.h"
#include "app/router/app_router.h"
#include "app/router/app_router_builder.h"
#include "app/router/route_location.h"
#include "app/router/router_refresh.h"
#include "core/capabilities/route_capability_guard.h"
#include "test_routes.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::labelRoutes;

// Only the status differs between the cases, so the name is fixed and no provider is set.
AuthSession sessionWith(AuthStatus status) {
  return AuthSession{status, QStringLiteral("Ana"), std::nullopt, {}};
}

// "/render" is not among the locations opened in the table test; it is here for the capability
// guard test.
const QStringList kScreens = {"/splash", "/login", "/register", "/forgot-password", "/dashboard", "/render"};

// Each case opens these locations, in this order, and expects where the
// router ends up after its redirects.
const QStringList kOpened = {"/splash?intro=1", "/splash", "/login", "/dashboard", "/register",
                             "/login?from=account-cloud", "/register?from=account-cloud"};

// shown runs parallel to kOpened: its third entry is where opening "/login", the third location,
// has to end.
struct RedirectCase {
  const char* name;
  AuthStateValue auth;
  QStringList shown;
};

// A loading or error state that carries an earlier session is judged by that session, so loading
// with a guest gives the same row as a guest. Without one, loading waits on the splash and an
// error leads to login. Guests and offline users reach login and register only with
// "from=account-cloud"; otherwise they land on the dashboard.
TEST(AppRedirect, EndsWhereTheSignInStateAllows) {
  const QString intro = "/splash?intro=1";
  const QString splash = "/splash";
  const QString login = "/login";
  const QString dash = "/dashboard";
  const QString loginCloud = "/login?from=account-cloud";
  const QString registerCloud = "/register?from=account-cloud";
  const std::vector<RedirectCase> cases = {
      {"loading without a session", AuthStateValue::loading(),
       {intro, splash, splash, splash, splash, splash, splash}},
      {"loading with an earlier guest session", AuthStateValue::loading(sessionWith(AuthStatus::guest)),
       {intro, dash, dash, dash, dash, loginCloud, registerCloud}},
      {"error without a session", AuthStateValue::error(), {intro, login, login, login, login, login, login}},
      {"error with an earlier signed-in session", AuthStateValue::error(sessionWith(AuthStatus::authenticated)),
       {intro, dash, dash, dash, dash, dash, dash}},
      {"no session", AuthStateValue::data(std::nullopt), {intro, login, login, login, login, login, login}},
      {"checking", AuthStateValue::data(sessionWith(AuthStatus::checking)),
       {intro, splash, splash, splash, splash, splash, splash}},
      {"loading with a checking session", AuthStateValue::loading(sessionWith(AuthStatus::checking)),
       {intro, splash, splash, splash, splash, splash, splash}},
      {"unauthenticated", AuthStateValue::data(sessionWith(AuthStatus::unauthenticated)),
       {intro, login, login, login, "/register", loginCloud, registerCloud}},
      {"authenticated", AuthStateValue::data(sessionWith(AuthStatus::authenticated)),
       {intro, dash, dash, dash, dash, dash, dash}},
      {"guest", AuthStateValue::data(sessionWith(AuthStatus::guest)),
       {intro, dash, dash, dash, dash, loginCloud, registerCloud}},
      {"offline", AuthStateValue::data(AuthSession::offline()),
       {intro, dash, dash, dash, dash, loginCloud, registerCloud}},
  };
  for (const RedirectCase& c : cases) {
    // A new router for each case keeps one case's location out of the next, while the seven
    // locations of a case are opened on the same router.
    const std::unique_ptr<AppRouter> router =
        buildAppRouter({[auth = c.auth] { return auth; }, labelRoutes(kScreens), nullptr, nullptr});
    QStringList shown;
    for (const QString& location : kOpened) {
      router->go(location);
      // A failure page has no location, so its error text takes the place and shows up in the
      // comparison. The argument of value_or is built even when a location exists, so there must
      // be a current page after every go().
      shown << router->currentLocation().value_or("<failure: " + router->currentPage()->error + ">");
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST(AppRedirect, AsksTheCapabilityGuardFirst) {
  const RouteCapabilityGuard nothingAllowed;
  const AuthStateValue unauthenticated = AuthStateValue::data(sessionWith(AuthStatus::unauthenticated));
  // A guard built without any capabilities turns "/render" away to the dashboard before the
  // sign-in state counts. The app's own guard lets it pass, and then the unauthenticated state
  // answers with login.
  EXPECT_EQ(appRedirect(RouteLocation::parse("/render"), unauthenticated, nothingAllowed), QString("/dashboard"));
  EXPECT_EQ(appRedirect(RouteLocation::parse("/render"), unauthenticated, buildAppRouteGuard()), QString("/login"));

  // Through the router the guard's fallback is judged again by sign-in state.
  AppRouterConfig config;
  config.routes = labelRoutes(kScreens);
  config.redirect = makeAppRedirect([unauthenticated] { return unauthenticated; },
                                    std::make_shared<const RouteCapabilityGuard>());
  AppRouter router(std::move(config));
  // The path is "/render", then "/dashboard" from the guard, then "/login", because an
  // unauthenticated user may not stay on the dashboard.
  router.go("/render");
  EXPECT_EQ(router.currentLocation(), QString("/login"));
}

TEST(AppRedirect, StartsAtTheIntroSplashAndFollowsTheRefreshSignal) {
  // The root and an empty location both stand for the intro splash, while a specific location is
  // kept together with its query.
  EXPECT_EQ(appInitialLocation("/"), "/splash?intro=1");
  EXPECT_EQ(appInitialLocation(""), "/splash?intro=1");
  EXPECT_EQ(appInitialLocation("/dashboard?tab=1"), "/dashboard?tab=1");

  // Captured by reference below and declared before the router, as is the refresh signal, so both
  // outlive it.
  AuthStateValue auth = AuthStateValue::data(sessionWith(AuthStatus::authenticated));
  RouterRefresh refresh;
  const std::unique_ptr<AppRouter> router =
      buildAppRouter({[&auth] { return auth; }, labelRoutes(kScreens), &refresh, nullptr});
  router->start();
  EXPECT_EQ(router->currentLocation(), QString("/splash?intro=1"));  // shown whatever the sign-in state
  router->go("/dashboard");
  auth = AuthStateValue::data(sessionWith(AuthStatus::unauthenticated));
  // Assigning to the local variable tells the router nothing; this signal makes it judge the
  // dashboard again.
  refresh.notify();
  EXPECT_EQ(router->currentLocation(), QString("/login"));
}

}  // namespace
}  // namespace zelk
