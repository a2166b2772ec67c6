/*
 * Exercises what happens to a signed-in account's stored token: restoring a session from it,
 * logging out and linking a second provider. The tests share one shape: build an
 * AccountServiceRig, write a token under kToken, set the service's replies, call the provider,
 * then look at the returned session, the requests the service received and the token left in the
 * credentials. Replies have to be set before the provider call that uses them. Linking is the
 * longer path: a start request, a browser launch, a callback carrying the same state, then the
 * requests a restore also makes.
 */
#include "auth_test_support.h"

#include <QRegularExpression>
#include <QTest>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::AccountServiceRig;
using testing::blockingWait;
using testing::CannedReply;
using testing::failureCode;

// Tests write the stored token under the provider's own key, so the provider finds it as if an
// earlier sign-in had left it.
const QString kToken = WebAccountAuthIdentityProvider::kSessionTokenKey;
// The provider is in mixed case on purpose; the session is expected to hold "github".
const QByteArray kMeWithEmail = R"({"ok":true,"user":{"id":"u-1","provider":"GitHub","name":"Ana","email":"ana@example.com"}})";
// Of these five entries one survives: "google" is taken, "dropbox" is left out, " GOOGLE " trims
// and folds to a repeat of the first, 5 is no object and the last has no provider. With the
// sign-in provider added, the list is google, github.
const QByteArray kConnections =
    R"({"ok":true,"connections":[{"provider":"google"},{"provider":"dropbox"},{"provider":" GOOGLE "},5,{"x":1}]})";

// Separates two outcomes a failed restore can have: no session but the token stays for another
// try, or no session and the token is deleted.
TEST(WebAccountRestore, AnswersDecideTheSessionAndWhetherTheTokenStays) {
  struct Case {
    int status;
    QByteArray body;
    bool restored;
    bool tokenKept;
  };
  // In this table 401 and 403 cost the user the token. A 500, or a 200 whose body is not ok or has
  // no user id, gives no session but keeps it, so a passing fault of the service does not sign
  // anyone out.
  const std::vector<Case> cases{
      {200, kMeWithEmail, true, true},
      {200, R"({"ok":false,"user":{"id":"u-1"}})", false, true},
      {200, R"({"ok":true,"user":{"name":"no id"}})", false, true},
      {401, R"({"ok":false})", false, false},
      {403, "", false, false},
      {500, R"({"ok":true})", false, true},
  };
  for (const Case& c : cases) {
    AccountServiceRig rig;
    blockingWait(rig.credentials->write(kToken, "tok 1"));
    rig.service.setReply("GET /api/account/me", CannedReply{c.status, c.body, 0});
    rig.service.setReply("GET /api/account/connections", CannedReply{200, kConnections, 0});
    const std::optional<AuthSession> session = blockingWait(rig.provider->restoreSession());
    EXPECT_EQ(session.has_value(), c.restored) << c.status << " " << c.body.toStdString();
    EXPECT_EQ(rig.token().has_value(), c.tokenKept) << c.status;
    const auto me = rig.service.received("/api/account/me");
    // A restore asks for the user once; the assert also guards the index below.
    ASSERT_EQ(me.size(), 1);
    EXPECT_EQ(me[0].headers.value("authorization"), "Bearer tok 1");
    if (session) {
      // The provider as normalised; connections in order, then the sign-in provider, each once.
      EXPECT_EQ(*session, (AuthSession{AuthStatus::authenticated, "Ana", "github", {"google", "github"}, "u-1",
                                       "ana@example.com"}));
    }
  }
}

TEST(WebAccountRestore, WithoutAUsableTokenOrServiceThereIsNoSession) {
  AccountServiceRig rig(1000ms);
  EXPECT_FALSE(blockingWait(rig.provider->restoreSession()));
  // A token of spaces counts as none: nothing is sent, and the stored value is left as it was.
  blockingWait(rig.credentials->write(kToken, "   "));
  EXPECT_FALSE(blockingWait(rig.provider->restoreSession()));
  EXPECT_TRUE(rig.service.received().isEmpty());
  EXPECT_EQ(rig.token(), "   ");

  blockingWait(rig.credentials->write(kToken, "tok"));
  // The answer comes after 3000 ms against the rig's limit of 1000 ms. Silence is no refusal, so
  // the token stays.
  rig.service.setReply("GET /api/account/me", CannedReply{200, kMeWithEmail, 3000});
  EXPECT_FALSE(blockingWait(rig.provider->restoreSession()));
  EXPECT_EQ(rig.token(), "tok");

  // Connections that fail leave the sign-in provider alone in the list.
  rig.service.setReply("GET /api/account/me", CannedReply{200, kMeWithEmail, 0});
  // The body is the valid list, so a provider that ignored the 500 would show google here as well.
  rig.service.setReply("GET /api/account/connections", CannedReply{500, kConnections, 0});
  EXPECT_EQ(blockingWait(rig.provider->restoreSession())->linkedProviders, QStringList{"github"});

  // A credential store that cannot be read is an error for the caller, not the same answer as
  // being signed out.
  rig.credentials->failNext("vault locked");
  EXPECT_ANY_THROW(blockingWait(rig.provider->restoreSession()));
}

TEST(WebAccountLogout, TheTokenGoesWhateverTheServiceSays) {
  AccountServiceRig rig;
  blockingWait(rig.credentials->write(kToken, "tok"));
  blockingWait(rig.provider->logoutRemote());
  const auto logouts = rig.service.received("/api/auth/logout");
  ASSERT_EQ(logouts.size(), 1);
  EXPECT_EQ(logouts[0].method, "POST");
  EXPECT_EQ(logouts[0].headers.value("authorization"), "Bearer tok");
  EXPECT_TRUE(logouts[0].body.isEmpty());
  EXPECT_FALSE(rig.token());

  // With no token left there is nothing to revoke, so the count over all paths stays at 1.
  blockingWait(rig.provider->logoutRemote());
  EXPECT_EQ(rig.service.received().size(), 1);

  // An unreachable service must not keep the user signed in on this device.
  blockingWait(rig.credentials->write(kToken, "tok"));
  rig.service.stop();
  blockingWait(rig.provider->logoutRemote());
  EXPECT_FALSE(rig.token());
}

TEST(WebAccountLink, LinksThroughTheBrowserAndRestoresTheSession) {
  AccountServiceRig rig;
  blockingWait(rig.credentials->write(kToken, "tok"));
  rig.service.setReply("POST /api/account/connections/link/start",
                       CannedReply{200, R"({"ok":true,"authorization_url":"https://idp.example/authorize?x=1"})", 0});
  rig.service.setReply("GET /api/account/me", CannedReply{200, kMeWithEmail, 0});
  rig.service.setReply("GET /api/account/connections", CannedReply{200, kConnections, 0});

  // The start request has to be answered before the address is known, so the browser opens later
  // and the test runs the event loop until it does. The padded, capitalised name is sent as
  // "google".
  QCoro::Task<AuthSession> link = rig.provider->linkProvider(" Google");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.browser->launched.isEmpty(); }, 10000));
  ASSERT_EQ(rig.browser->launched.size(), 1);
  EXPECT_EQ(rig.browser->launched[0], QUrl("https://idp.example/authorize?x=1"));

  const auto starts = rig.service.received("/api/account/connections/link/start");
  ASSERT_EQ(starts.size(), 1);
  EXPECT_EQ(starts[0].headers.value("authorization"), "Bearer tok");
  EXPECT_EQ(starts[0].headers.value("content-type"), "application/json");
  // Fixes the order of the keys as well as their values, and captures the state for the callback.
  // A SHA-256 challenge is 256 bits, which takes 43 base64url characters without padding.
  const QRegularExpression body(
      R"re(^\{"provider":"google","redirect_uri":"ztalvenor://oauth/callback","state":"([A-Za-z0-9_-]{32})",)re"
      R"re("code_challenge":"[A-Za-z0-9_-]{43}","code_challenge_method":"S256"\}$)re");
  const QRegularExpressionMatch match = body.match(QString::fromUtf8(starts[0].body));
  ASSERT_TRUE(match.hasMatch()) << starts[0].body.toStdString();

  // A link callback carries "linked" instead of a code; the session then comes from the user and
  // connections replies set above.
  EXPECT_TRUE(rig.deliver("state=" + match.captured(1) + "&linked=google"));
  EXPECT_EQ(blockingWait(std::move(link)).linkedProviders, (QStringList{"google", "github"}));
  EXPECT_FALSE(rig.provider->hasPendingFlow());
}

TEST(WebAccountLink, FailuresEndTheLinkWithTheirCodes) {
  struct Case {
    QByteArray startReply;
    int startStatus;
    const char* callback;  // "%1" is the state; empty: no callback
    const char* code;
  };
  const QByteArray started = R"({"ok":true,"authorization_url":"https://idp.example/authorize"})";
  // The first four rows fail on the start reply, before a browser opens. In the others "Google"
  // does not match "google", since the comparison minds case; an error description becomes the
  // code; and an error outweighs a matching "linked".
  const std::vector<Case> cases{
      {R"({"ok":false,"error":"session_expired"})", 401, "", "session_expired"},
      {R"({"ok":true})", 500, "", "request_failed"},
      {R"({"ok":true,"authorization_url":"http://idp.example/authorize"})", 200, "", "missing_authorization_url"},
      {R"({"ok":true,"authorization_url":5})", 200, "", "missing_authorization_url"},
      {started, 200, "state=%1&linked=Google", "link_failed"},
      {started, 200, "state=%1&linked=github&error_description=already_linked", "already_linked"},
      {started, 200, "state=%1&error=access_denied&linked=google", "provider_cancelled"},
      {started, 200, "state=wrong&linked=google", "state_mismatch"},
  };
  for (const Case& c : cases) {
    AccountServiceRig rig;
    blockingWait(rig.credentials->write(kToken, "tok"));
    rig.service.setReply("POST /api/account/connections/link/start", CannedReply{c.startStatus, c.startReply, 0});
    QCoro::Task<AuthSession> link = rig.provider->linkProvider("google");
    if (*c.callback != 0) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.browser->launched.isEmpty(); }, 10000)) << c.code;
      // The authorization address in these rows carries no state, so it is read from the start
      // request's body.
      const QString state =
          QRegularExpression(R"re("state":"([^"]+)")re")
              .match(QString::fromUtf8(rig.service.received("/api/account/connections/link/start")[0].body))
              .captured(1);
      // A callback with the wrong state is still claimed by the flow, which is why deliver gives
      // true for that row too; the failure reaches the link task.
      EXPECT_TRUE(rig.deliver(QString::fromLatin1(c.callback).arg(state)));
    }
    EXPECT_EQ(failureCode([&] { blockingWait(std::move(link)); }), c.code);
    EXPECT_FALSE(rig.provider->hasPendingFlow()) << c.code;
    // A failed link leaves the user signed in. Even the 401 row keeps the token, unlike a 401
    // during a restore.
    EXPECT_EQ(rig.token(), "tok") << c.code;
  }

  // Without a token google fails one way and dropbox another, so the provider's name is checked
  // before the token is looked for.
  AccountServiceRig signedOut;
  EXPECT_EQ(failureCode([&] { blockingWait(signedOut.provider->linkProvider("google")); }), "(unavailable)");
  EXPECT_EQ(failureCode([&] { blockingWait(signedOut.provider->linkProvider("dropbox")); }), "provider_unavailable");
}

}  // namespace
}  // namespace zelk
