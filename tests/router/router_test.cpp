/*
 * Exercises the router from its smallest parts up: parsing a location, matching a pattern,
 * following redirects, keeping the page stack and showing it in a RouterView. A location passes
 * through the redirects before a page is made for it, and a navigation that cannot be resolved
 * gives a failure page instead of throwing. The tests use label routes, whose screens carry their
 * path as object name, so a shown page can be recognised without real screens. The redirect
 * functions are plain lambdas over RouterState.
 */
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/route_location.h"
#include "app/router/route_pattern.h"
#include "app/router/router_error_page.h"
#include "app/router/router_refresh.h"
#include "app/router/router_view.h"
#include "core/errors.h"
#include "test_routes.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::labelRoute;
using testing::labelRoutes;

TEST(RouteLocation, ReadsPathAndDecodedQuery) {
  // The fragment is cut off, while the query text stays as written. Decoding happens when a value
  // is read: %26 gives an ampersand inside title, and the plus in tag gives a space.
  const RouteLocation location = RouteLocation::parse("/scene?id=a%20b&title=x%26y&tag=a+b&id=c#top");
  EXPECT_EQ(location.path(), "/scene");
  EXPECT_EQ(location.text(), "/scene?id=a%20b&title=x%26y&tag=a+b&id=c");
  EXPECT_EQ(location.queryParameter("title"), QString("x&y"));
  EXPECT_EQ(location.queryParameter("tag"), QString("a b"));
  EXPECT_EQ(location.queryParameter("id"), QString("c"));  // the last of a repeated key
  EXPECT_EQ(location.queryParameter("missing"), std::nullopt);
  EXPECT_EQ(RouteLocation::parse("/login?").text(), "/login");
}

TEST(RouteLocation, BuiltQueryReadsBackUnchanged) {
  // A plus reads back as a space, so build has to write a literal one as %2B and a space as %20.
  // The title adds the characters that would otherwise split a query, and one outside ASCII.
  const QString id = "a b+c";
  const QString title = "Fight & Flight = 100% ✓";
  const RouteLocation built = RouteLocation::build("/scene", {{"id", id}, {"title", title}});
  const RouteLocation read = RouteLocation::parse(built.text());
  EXPECT_EQ(read.queryParameter("id"), id);
  EXPECT_EQ(read.queryParameter("title"), title);
  EXPECT_EQ(built.text(), "/scene?id=a%20b%2Bc&title=Fight%20%26%20Flight%20%3D%20100%25%20%E2%9C%93");
}

TEST(RoutePattern, MatchesWholePathsSegmentBySegment) {
  const RoutePattern pattern("/studio/:projectId");
  // The segment is decoded after matching, so p%201 arrives as "p 1".
  EXPECT_EQ(pattern.match("/studio/p%201"), (QMap<QString, QString>{{"projectId", "p 1"}}));
  // A parameter needs a non-empty segment, the number of segments must agree, and the leading
  // slash is required.
  for (const QString path : {"/studio", "/studio/", "/studio/a/b", "/studios/a", "studio/a"}) {
    EXPECT_EQ(pattern.match(path), std::nullopt) << path.toStdString();
  }
  EXPECT_EQ(RoutePattern("/").match("/"), (QMap<QString, QString>{}));
  EXPECT_EQ(RoutePattern("/dashboard").match("/dashboard/"), std::nullopt);
  // The constructor refuses a pattern without a leading slash, a parameter without a name and a
  // name used twice, which would leave two values for one key.
  EXPECT_THROW(RoutePattern("studio"), ArgumentError);
  EXPECT_THROW(RoutePattern("/a/:"), ArgumentError);
  EXPECT_THROW(RoutePattern("/a/:x/:x"), ArgumentError);
}

// A redirect that walks /step/0, /step/1, ... up to `last`.
RouteRedirect stepsUpTo(int last) {
  return [last](const RouterState& state) -> std::optional<QString> {
    if (!state.path.startsWith("/step/")) return std::nullopt;
    // The prefix "/step/" is six characters long, so mid(6) leaves the number. With last = 5,
    // /step/4 redirects to /step/5, and /step/5 returns nothing, which ends the chain.
    const int step = state.path.mid(6).toInt();
    if (step >= last) return std::nullopt;
    return QStringLiteral("/step/%1").arg(step + 1);
  };
}

AppRouterConfig configWith(std::vector<AppRoute> routes, RouteRedirect redirect = {}) {
  AppRouterConfig config;
  config.routes = std::move(routes);
  config.redirect = std::move(redirect);
  return config;
}

TEST(AppRouter, FollowsAtMostFiveRedirectsForOneNavigation) {
  // Going from 0 to 5 takes exactly five redirects, the largest number allowed.
  AppRouter five(configWith({labelRoute("/step/:n")}, stepsUpTo(5)));
  five.go("/step/0");
  EXPECT_EQ(five.currentLocation(), QString("/step/5"));
  EXPECT_EQ(five.pages().back().state.pathParameters.value("n"), "5");

  // The sixth redirect is one too many. The failure page has no current location, but its state
  // keeps the location first asked for, and the message lists the whole chain.
  AppRouter six(configWith({labelRoute("/step/:n")}, stepsUpTo(6)));
  six.go("/step/0");
  ASSERT_TRUE(six.currentPage()->isFailure());
  EXPECT_EQ(six.currentLocation(), std::nullopt);
  EXPECT_EQ(six.currentPage()->error,
            "Too many redirects (more than 5): /step/0 → /step/1 → /step/2 → /step/3 → /step/4 → /step/5 → /step/6");
  EXPECT_EQ(six.currentPage()->state.location, "/step/0");
}

TEST(AppRouter, ChainsThatComeBackFailButARedirectToItselfStays) {
  // Covers three endings: a cycle over several paths, a target equal to the full current location,
  // and a target with the same path but without the query. The last one counts as a step to a new
  // location, /login, which then redirects to itself and stays.
  const RouteRedirect redirect = [](const RouterState& state) -> std::optional<QString> {
    if (state.path == "/a") return QStringLiteral("/b");
    if (state.path == "/b") return QStringLiteral("/c");
    if (state.path == "/c") return QStringLiteral("/a");
    if (state.path == "/same") return state.location;  // query included: ends the chain
    if (state.path == "/login") return QStringLiteral("/login");  // drops the query: a real redirect
    return std::nullopt;
  };
  AppRouter router(configWith(labelRoutes({"/a", "/b", "/c", "/same", "/login"}), redirect));
  router.go("/a");
  EXPECT_EQ(router.currentPage()->error, "Redirect loop: /a → /b → /c → /a");
  router.go("/same?x=1");
  EXPECT_EQ(router.currentLocation(), QString("/same?x=1"));
  router.go("/login?from=account-cloud");
  EXPECT_EQ(router.currentLocation(), QString("/login"));
}

TEST(AppRouter, RouteRedirectsJoinTheChainAndFirstMatchWins) {
  std::vector<AppRoute> routes = appRoutes();
  // Added after the table, so the table's own routes win.
  for (const QString path : {"/login", "/account/cloud-center", "/studio/:id", "/studio/new"}) {
    routes.push_back(labelRoute(path));
  }
  AppRouter router(configWith(std::move(routes)));
  // The first three pairs pass through redirects that belong to the table's routes, and the second
  // shows that the query is carried along. The last has no redirect and tests the order of
  // matching.
  const std::vector<std::pair<QString, QString>> cases = {
      {"/authentication", "/login"},
      {"/account-cloud?tab=overview", "/account/cloud-center?tab=overview"},
      {"/account-cloud", "/account/cloud-center"},
      {"/studio/new", "/studio/new"},
  };
  for (const auto& [opened, shown] : cases) {
    router.go(opened);
    EXPECT_EQ(router.currentLocation(), shown) << opened.toStdString();
  }
  // Both the parameter pattern and the literal /studio/new fit the last location opened. The
  // earlier entry wins, although the later one is more specific.
  EXPECT_EQ(router.routes()[router.currentPage()->routeIndex].pattern.text(), "/studio/:projectId");
}

TEST(AppRouter, GoReplacesPushStacksAndPopReturns) {
  AppRouter router(configWith(labelRoutes({"/dashboard", "/ai-studio", "/ai/image-generator"})));
  // Attached before start so that the first page counts. The six signals are start, go, push,
  // push, pop and go; the refused pop and the second start add none.
  QSignalSpy changes(&router, &AppRouter::locationChanged);
  EXPECT_EQ(router.currentLocation(), std::nullopt);
  router.start();  // the default initial location "/" has no route
  EXPECT_TRUE(router.currentPage()->isFailure());
  router.go("/dashboard");
  router.push("/ai-studio");
  router.push("/ai/image-generator");
  EXPECT_TRUE(router.canPop());
  router.pop();
  EXPECT_EQ(router.currentLocation(), QString("/ai-studio"));
  router.go("/dashboard");
  EXPECT_FALSE(router.canPop());
  EXPECT_THROW(router.pop(), StateError);
  router.start();  // already started: stays
  EXPECT_EQ(router.currentLocation(), QString("/dashboard"));
  EXPECT_EQ(changes.count(), 6);
}

TEST(AppRouter, RefreshRunsTheRedirectAgainForTheCurrentLocation) {
  bool signedIn = true;
  // Captures signedIn by reference, so changing the variable below changes the redirect's answer
  // without a new router.
  const RouteRedirect redirect = [&signedIn](const RouterState& state) -> std::optional<QString> {
    if (!signedIn && state.path != "/login") return QStringLiteral("/login");
    return std::nullopt;
  };
  // Declared before the router, which holds a pointer to it through the config, so it is destroyed
  // after the router.
  RouterRefresh refresh;
  AppRouterConfig config = configWith(labelRoutes({"/login", "/dashboard", "/ai-studio"}), redirect);
  config.refresh = &refresh;
  AppRouter router(std::move(config));
  router.go("/dashboard");
  router.push("/ai-studio");
  // Created after the go and the push, so the counts below cover the refreshes alone.
  QSignalSpy changes(&router, &AppRouter::locationChanged);

  refresh.notify();  // nothing changed: the stack stays as it is
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(router.canPop());

  // Changing the variable has no effect by itself; the redirect runs again on notify. Its new
  // target replaces the whole stack, so the user cannot pop back to a page that needs a sign-in.
  signedIn = false;
  refresh.notify();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(router.currentLocation(), QString("/login"));
  EXPECT_FALSE(router.canPop());
}

TEST(RouterView, KeepsPagesBelowTheTopAndShowsTheFailurePage) {
  AppRouterConfig config = configWith(labelRoutes({"/dashboard", "/ai-studio"}));
  config.initialLocation = "/dashboard";
  AppRouter router(std::move(config));
  RouterView view;
  view.resize(640, 480);
  view.setRouter(&router);
  // Kept as a pointer so the checks below can tell the same widget from a new one with the same
  // object name.
  QWidget* dashboard = view.currentPageWidget();
  ASSERT_NE(dashboard, nullptr);
  EXPECT_EQ(dashboard->objectName(), "/dashboard");

  router.push("/ai-studio");
  EXPECT_EQ(view.currentPageWidget()->objectName(), "/ai-studio");
  router.pop();
  EXPECT_EQ(view.currentPageWidget(), dashboard);  // the same screen, not a new one

  router.go("/nowhere?x=1");
  auto* failure = qobject_cast<RouterErrorPage*>(view.currentPageWidget());
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->findChild<QLabel*>("router-error-message")->text(), "No route for /nowhere?x=1");
  // The button leads to /dashboard, the router's initial location here.
  failure->findChild<QPushButton*>("router-error-home")->click();
  EXPECT_EQ(router.currentLocation(), QString("/dashboard"));
  EXPECT_NE(view.currentPageWidget(), dashboard);  // go builds the screen afresh

  // No event loop runs in the test, so deferred deletions are delivered by hand. After that no
  // label of the popped page may remain under the view.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.findChildren<QLabel*>("/ai-studio").size(), 0);
}

}  // namespace
}  // namespace zelk
