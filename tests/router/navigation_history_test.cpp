/*
 * Checks the list of visited locations that the way back relies on, first on the controller alone
 * and then attached to a router. Going back takes two steps: beginBack() only names a target, and
 * the newest entry is removed once that target is recorded as shown. Records from a router are
 * queued, so a test must deliver them before it looks at the list.
 */
#include "app/navigation/attach_navigation_history.h"
#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/app_router_builder.h"
#include "test_routes.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::labelRoutes;

// Starts from an empty history on each call, so the lists in one test do not affect each other.
QStringList recorded(const QStringList& locations) {
  NavigationHistoryController history;
  for (const QString& location : locations) history.record(location);
  return history.entries();
}

TEST(NavigationHistory, RecordsShownLocationsOnce) {
  QStringList sixty;
  for (int i = 0; i < 60; ++i) sixty << QStringLiteral("/scene?id=%1").arg(i);

  // The splash and the sign-in pages are left out, with or without a query.
  EXPECT_EQ(recorded({"/splash?intro=1", "/login", "/register?from=account-cloud", "/forgot-password", "/dashboard"}),
            QStringList{"/dashboard"});
  // Only a repeat directly after itself is dropped; coming back to the dashboard from another page
  // counts as a new entry.
  EXPECT_EQ(recorded({"/dashboard", "/dashboard", "/projects", "/dashboard"}),
            (QStringList{"/dashboard", "/projects", "/dashboard"}));
  EXPECT_EQ(recorded({"/scene?id=1", "/scene?id=2"}), (QStringList{"/scene?id=1", "/scene?id=2"}));
  // Of the ids 0 to 59 the list keeps 10 to 59: it holds fifty entries and drops the oldest.
  EXPECT_EQ(recorded(sixty), sixty.mid(10));
}

TEST(NavigationHistory, BackRemovesTheNewestInsteadOfAddingTheTarget) {
  NavigationHistoryController history;
  QSignalSpy published(&history, &NavigationHistoryController::entriesChanged);
  for (const QString location : {"/a", "/b", "/c"}) history.record(location);
  EXPECT_EQ(history.previous(), QString("/b"));
  EXPECT_EQ(history.beginBack(), QString("/b"));

  // Skipped and repeated locations leave the back target waiting.
  history.record("/login");
  history.record("/c");
  EXPECT_EQ(history.pendingBackTarget(), QString("/b"));
  // Still the three signals from the first three records: neither beginBack() nor a skipped or
  // repeated location publishes.
  EXPECT_EQ(published.count(), 3);

  // The awaited target arrives, so "/c" is removed and no second "/b" is added, all in one signal.
  history.record("/b");
  EXPECT_EQ(history.entries(), (QStringList{"/a", "/b"}));
  EXPECT_EQ(history.previous(), QString("/a"));
  EXPECT_EQ(history.pendingBackTarget(), std::nullopt);
  EXPECT_EQ(published.count(), 4);
  EXPECT_EQ(published.last().at(0).toStringList(), (QStringList{"/a", "/b"}));
}

TEST(NavigationHistory, AnotherLocationThanTheBackTargetIsAppended) {
  NavigationHistoryController history;
  for (const QString location : {"/a", "/b", "/c"}) history.record(location);
  history.beginBack();
  // Going elsewhere cancels the pending back step, and "/c" stays in the list.
  history.record("/d");
  EXPECT_EQ(history.entries(), (QStringList{"/a", "/b", "/c", "/d"}));
  EXPECT_EQ(history.pendingBackTarget(), std::nullopt);

  NavigationHistoryController single;
  single.record("/a");
  EXPECT_EQ(single.previous(), std::nullopt);
  // With a single entry there is nowhere to go back to, so no target is set and the next location
  // is appended as usual.
  EXPECT_EQ(single.beginBack(), std::nullopt);
  single.record("/b");
  EXPECT_EQ(single.entries(), (QStringList{"/a", "/b"}));
}

void deliverQueuedCalls() { QCoreApplication::sendPostedEvents(); }

TEST(NavigationHistory, FollowsTheRouterAfterItHasNotified) {
  NavigationHistoryController history;
  std::unique_ptr<AppRouter> router = buildAppRouter(
      {[] { return AuthStateValue::data(AuthSession::offline()); },
       labelRoutes({"/splash", "/login", "/dashboard", "/projects", "/settings"}), nullptr, &history});
  router->start();
  // An offline session is redirected from login to the dashboard, so the next go() shows the same
  // location again and the list has it once.
  router->go("/login");
  router->go("/dashboard");
  router->go("/nowhere");  // the failure page is not a place to go back to
  router->go("/projects");
  // Nothing is recorded during the navigation itself; the records wait in the event queue.
  EXPECT_TRUE(history.entries().isEmpty());
  deliverQueuedCalls();
  EXPECT_EQ(history.entries(), (QStringList{"/dashboard", "/projects"}));

  // Back by popping a pushed page.
  router->push("/settings");
  deliverQueuedCalls();
  // Must come before the pop. Otherwise "/projects" would be appended after "/settings" instead of
  // taking that entry away.
  ASSERT_EQ(history.beginBack(), QString("/projects"));
  router->pop();
  deliverQueuedCalls();
  EXPECT_EQ(history.entries(), (QStringList{"/dashboard", "/projects"}));

  // A record still queued when the router goes away is dropped.
  router->go("/settings");
  router.reset();
  deliverQueuedCalls();
  EXPECT_EQ(history.entries(), (QStringList{"/dashboard", "/projects"}));
}

TEST(NavigationHistory, DetachStopsRecording) {
  AppRouterConfig config;
  config.routes = labelRoutes({"/a", "/b"});
  AppRouter router(std::move(config));
  QStringList seen;
  const auto detach = attachNavigationHistory(router, [&seen](const QString& location) { seen << location; });
  router.go("/a");
  // Delivered before detaching, since a record for "/a" still in the queue would be dropped with
  // the one for "/b".
  deliverQueuedCalls();
  router.go("/b");
  detach();  // also drops the record already queued for /b
  deliverQueuedCalls();
  router.go("/a");
  deliverQueuedCalls();
  EXPECT_EQ(seen, QStringList{"/a"});
}

}  // namespace
}  // namespace zelk
