/*
 * Checks that a failing session loader makes loadStartupSession answer with the offline session,
 * and that a loaded session passes through, by swapping the loader in one services value.
 */
#include "app/bootstrap/startup_services.h"
#include "core/errors.h"
#include "support/async/blocking_wait.h"

namespace zelk {
namespace {

QCoro::Task<AuthSession> brokenSessionFile() {
  throw FormatException("session.json is not JSON");
  // Never reached, but the co_return makes this function a coroutine, so the exception travels in
  // the task to whoever awaits it.
  co_return AuthSession::offline();
}

QCoro::Task<AuthSession> guestSession() {
  co_return AuthSession{AuthStatus::guest, "Guest", std::nullopt, {}};
}

TEST(StartupServices, SessionLoadFallsBackToTheOfflineSession) {
  StartupServices services = StartupServices::defaults();
  EXPECT_EQ(testing::blockingWait(loadStartupSession(services)), AuthSession::offline());
  EXPECT_EQ(AuthSession::offline().displayName, "Offline User");
  EXPECT_FALSE(testing::blockingWait(services.ensureProtocolRegistered()));

  services.loadAuthSession = brokenSessionFile;
  EXPECT_EQ(testing::blockingWait(loadStartupSession(services)), AuthSession::offline());

  services.loadAuthSession = guestSession;
  EXPECT_EQ(testing::blockingWait(loadStartupSession(services)).status, AuthStatus::guest);
}

}  // namespace
}  // namespace zelk
