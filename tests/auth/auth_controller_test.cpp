/*
 * Drives the auth controller through provider containers that share one temporary session file, so
 * building a second container stands for restarting the app. The tests cover where the first
 * session comes from, a sign-in that is restored and then ended, failures without an identity
 * provider, and local sessions written to disk. A rig supplies the fake account service, browser
 * and credential store. Tests settle the controller first, then call its notifier and read the
 * resulting state.
 */
#include "auth_test_support.h"

#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_session_store_io.h"
#include "core/state/provider_container.h"

#include <QFile>
#include <QTemporaryDir>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::AccountServiceRig;
using testing::blockingWait;
using testing::CannedReply;

// Compared byte for byte with what the controller writes, so the key order and the explicit nulls
// matter.
const QByteArray kGuestFile = R"({"status":"guest","displayName":"Guest","userId":null,"email":null})";
const QByteArray kMe = R"({"ok":true,"user":{"id":"u-1","provider":"google","name":"Ana"}})";

class AuthControllerTest : public ::testing::Test {
 protected:
  QString sessionFile() const { return m_folder.path() + "/session.json"; }

  // A null identity or an empty initial session adds no override, which leaves that provider at
  // its default.
  std::unique_ptr<ProviderContainer> container(std::shared_ptr<AuthIdentityProvider> identity,
                                               std::optional<AuthSession> initial = std::nullopt) {
    std::vector<ProviderOverride> overrides{
        authSessionStoreProvider.overrideWithValue(AuthSessionStoreIo::inDirectory(m_folder.path()))};
    if (initial) overrides.push_back(initialAuthSessionProvider.overrideWithValue(initial));
    if (identity) overrides.push_back(authIdentityProviderProvider.overrideWithValue(identity));
    return std::make_unique<ProviderContainer>(std::move(overrides));
  }
  // Waits until the controller has finished its first build and returns the session it settled on.
  static AuthSession settled(ProviderContainer& providers) {
    return blockingWait(providers.future(authControllerProvider));
  }

  // Lives as long as the test, so each container made in it sees the same session file.
  QTemporaryDir m_folder;
};

TEST_F(AuthControllerTest, StartsFromTheRestoredTheInitialOrTheStoredSession) {
  // First start: nothing anywhere.
  EXPECT_EQ(settled(*container(nullptr)), AuthSession::offline());
  // Falling back to the offline session doesn't write it.
  EXPECT_FALSE(QFile::exists(sessionFile()));
  EXPECT_EQ(settled(*container(nullptr, AuthSession::guest())), AuthSession::guest());
  // A session still in the checking state isn't taken as a starting point, so the result is the
  // same as with no initial session.
  EXPECT_EQ(settled(*container(nullptr, AuthSession{AuthStatus::checking})), AuthSession::offline());

  // From here on the stored guest is the fallback, which tells a failed restore (guest) from a
  // successful one (authenticated).
  testing::writeTextFile(sessionFile(), kGuestFile);
  struct Case {
    int status;
    int delayMs;
    bool signedIn;
    bool tokenKept;
  };
  // Only 401 and 403 remove the token, because the service has refused it. A 500 or a reply
  // delayed by 3000 ms against the rig's 1000 ms says nothing about the token, so it is kept for a
  // later start, and the guest session is used meanwhile.
  for (const Case c : {Case{200, 0, true, true}, Case{401, 0, false, false}, Case{403, 0, false, false},
                       Case{500, 0, false, true}, Case{200, 3000, false, true}}) {
    // A fresh rig for each case keeps a token or reply from carrying over into the next.
    AccountServiceRig rig(1000ms);
    // Must be stored before the container settles, since the restore happens during that first
    // build.
    blockingWait(rig.credentials->write(WebAccountAuthIdentityProvider::kSessionTokenKey, "tok"));
    rig.service.setReply("GET /api/account/me", CannedReply{c.status, kMe, c.delayMs});
    const AuthSession session = settled(*container(rig.provider));
    EXPECT_EQ(session.status, c.signedIn ? AuthStatus::authenticated : AuthStatus::guest) << c.status;
    EXPECT_EQ(rig.token().has_value(), c.tokenKept) << c.status;
  }
}

TEST_F(AuthControllerTest, ASignInSurvivesARestartThroughTheServiceAndLogoutEndsIt) {
  AccountServiceRig rig;
  rig.answerExchange(testing::kAnaExchange);
  rig.service.setReply("GET /api/account/me", CannedReply{200, kMe, 0});
  {
    auto providers = container(rig.provider, AuthSession::offline());
    EXPECT_EQ(settled(*providers), AuthSession::offline());
    auto controller = providers->notifier(authControllerProvider);
    // The task runs up to its first wait at once, so the loading state and the browser's state
    // value exist before the callback is delivered.
    QCoro::Task<void> login = controller->loginWithProvider("google");
    EXPECT_TRUE(providers->read(authControllerProvider).isLoading());
    EXPECT_TRUE(rig.deliver("code=abc&state=" + rig.lastState()));
    blockingWait(std::move(login));
    EXPECT_EQ(providers->read(authControllerProvider).requireValue().userId, "u-1");
    EXPECT_FALSE(QFile::exists(sessionFile())) << "a signed-in session is never written";
  }
  // The next start restores it with the stored token.
  auto providers = container(rig.provider, AuthSession::offline());
  // The initial session is offline again, so getting u-1 shows that a restored session takes
  // precedence over it.
  EXPECT_EQ(settled(*providers).userId, "u-1");

  // With the service stopped, logout has to finish on local work alone.
  rig.service.stop();
  // Signing in wrote no file, so one is planted here to show that logout deletes it.
  testing::writeTextFile(sessionFile(), kGuestFile);
  QCoro::Task<void> logout = providers->notifier(authControllerProvider)->logout();
  // Checked before the task is awaited: the signed-out state applies at once, and the clean-up
  // follows.
  EXPECT_EQ(providers->read(authControllerProvider).requireValue(), AuthSession::signedOut());
  blockingWait(std::move(logout));
  EXPECT_FALSE(rig.token());
  EXPECT_FALSE(QFile::exists(sessionFile()));
}

TEST_F(AuthControllerTest, WithoutTheAccountServiceSignInFailsAtOnce) {
  auto providers = container(nullptr, AuthSession::offline());
  settled(*providers);
  // Records isLoading for each state change; a false entry is a change that went straight to a
  // result or an error.
  std::vector<bool> loadingSeen;
  auto subscription = providers->listen(authControllerProvider, [&loadingSeen](const AsyncValue<AuthSession>& state) {
    loadingSeen.push_back(state.isLoading());
  });
  auto controller = providers->notifier(authControllerProvider);
  blockingWait(controller->loginWithProvider("google"));
  // One change, not loading: the provider login fails without ever showing a busy form.
  EXPECT_EQ(loadingSeen, std::vector<bool>{false});
  const AsyncValue<AuthSession> state = providers->read(authControllerProvider);
  EXPECT_TRUE(state.isError());
  // An error state still carries the last session, so requireValue returns it instead of throwing.
  EXPECT_EQ(state.requireValue(), AuthSession::offline()) << "the previous session stays known";
  EXPECT_EQ(testing::failureCode([&] { std::rethrow_exception(state.errorOrNull()); }), "(unavailable)");

  blockingWait(controller->login());
  EXPECT_TRUE(providers->read(authControllerProvider).isError());
  // One entry from before plus two from login(), loading and then the error.
  EXPECT_EQ(loadingSeen.size(), 3u) << "login passes through loading";
  // Linking reports its failure by throwing to the caller, unlike the logins above, which leave it
  // in the state.
  EXPECT_EQ(testing::failureCode([&] { blockingWait(controller->linkWithProvider("github")); }), "(unavailable)");
}

TEST_F(AuthControllerTest, LocalSessionsApplyAtOnceAndAreKeptWhenTheDiskAllows) {
  auto providers = container(nullptr);
  settled(*providers);
  auto controller = providers->notifier(authControllerProvider);
  blockingWait(controller->continueAsGuest());
  EXPECT_EQ(providers->read(authControllerProvider).requireValue(), AuthSession::guest());
  EXPECT_EQ(testing::readTextFile(sessionFile()), kGuestFile);
  blockingWait(controller->continueOffline());
  EXPECT_EQ(testing::readTextFile(sessionFile()),
            R"({"status":"offline","displayName":"Offline User","userId":null,"email":null})");

  // A folder in the file's place: the save fails, the session still applies.
  QFile::remove(sessionFile());
  // A directory at that path can't be opened for writing as a file. The old file has to be removed
  // first, or mkpath could not create it.
  QDir().mkpath(sessionFile());
  blockingWait(controller->continueAsGuest());
  EXPECT_EQ(providers->read(authControllerProvider).requireValue(), AuthSession::guest());
}

}  // namespace
}  // namespace zelk
