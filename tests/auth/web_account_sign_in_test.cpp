/*
 * Exercises browser sign-in with PKCE from the launched address to the stored token. A test starts
 * signInWithProvider and keeps its task, reads the state from the launched address, delivers a
 * callback with it, and then awaits the task for the session or a failure code. The callback's own
 * result tells whether a flow claimed it, while the outcome of the flow arrives through the kept
 * task. The provider holds one pending flow at a time, shared by sign-in and linking, and the
 * rig's timers decide when it expires. The last test checks which base addresses are accepted.
 */
#include "auth_test_support.h"

#include "core/auth/pkce.h"

#include <QRegularExpression>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::AccountServiceRig;
using testing::blockingWait;
using testing::failureCode;

// The URL-safe alphabet without "=" padding, so a matching value can stand in a query unescaped.
// An empty text does not match.
const QRegularExpression kBase64Url(QStringLiteral("^[A-Za-z0-9_-]+$"));

TEST(WebAccountSignIn, CompletesThePkceFlowAgainstTheServiceAndStoresOnlyTheToken) {
  AccountServiceRig rig;
  // The padding shows which fields are cleaned: the blank name becomes no name, the email is
  // trimmed, but the id keeps its spaces and is expected as " u-1 ".
  rig.answerExchange(
      R"({"ok":true,"session_token":"tok-123","user":{"id":" u-1 ","name":"  ","email":" ana@example.com "}})");
  QCoro::Task<AuthSession> signIn = rig.provider->signInWithProvider(QStringLiteral(" GitHub "));

  // No waiting is needed here: sign-in sends nothing to the service first, so the browser has been
  // launched by the time the call returns its task.
  ASSERT_EQ(rig.browser->launched.size(), 1);
  const QUrl address = rig.browser->launched.first();
  EXPECT_EQ(address.path(), "/api/auth/github");
  EXPECT_EQ(address.port(), rig.service.port());
  // Read fully encoded, because a decoded query would hide whether the redirect address was
  // escaped. The prefix also fixes the order of the first parameters.
  const QString query = address.query(QUrl::FullyEncoded);
  EXPECT_TRUE(query.startsWith("client=desktop&redirect_uri=ztalvenor%3A%2F%2Foauth%2Fcallback&state="))
      << query.toStdString();
  const QUrlQuery parameters = rig.lastBrowserQuery();
  const QString state = parameters.queryItemValue("state");
  const QString challenge = parameters.queryItemValue("code_challenge");
  EXPECT_EQ(parameters.queryItems().last(), qMakePair(QString("code_challenge_method"), QString("S256")));
  EXPECT_EQ(state.size(), 32);
  EXPECT_EQ(challenge.size(), 43);
  EXPECT_TRUE(kBase64Url.match(state).hasMatch() && kBase64Url.match(challenge).hasMatch());
  EXPECT_TRUE(rig.provider->hasPendingFlow());

  // The service accepts the exchange only when the verifier hashes to the challenge.
  rig.service.expectChallenge(challenge);
  EXPECT_TRUE(rig.deliver("code=the-code&state=" + state));
  const AuthSession session = blockingWait(std::move(signIn));

  EXPECT_EQ(session, (AuthSession{AuthStatus::authenticated, std::nullopt, "github", {"github"}, " u-1 ",
                                  "ana@example.com"}));
  EXPECT_EQ(rig.token(), "tok-123");
  const QList<testing::ReceivedRequest> exchanges = rig.service.received("/api/auth/exchange");
  ASSERT_EQ(exchanges.size(), 1);
  EXPECT_EQ(exchanges[0].headers.value("content-type"), "application/json");
  // Fixes the exact body and captures the verifier, which leaves the app here for the first time;
  // the browser address held just its hash.
  const QRegularExpression body(
      R"re(^\{"code":"the-code","code_verifier":"([A-Za-z0-9_-]{64})",)re"
      R"re("redirect_uri":"ztalvenor://oauth/callback"\}$)re");
  const QRegularExpressionMatch match = body.match(QString::fromUtf8(exchanges[0].body));
  ASSERT_TRUE(match.hasMatch()) << exchanges[0].body.toStdString();
  // Ties the two ends together: hashing the verifier sent in the exchange must give the challenge
  // sent through the browser.
  EXPECT_EQ(pkceChallengeFor(match.captured(1)), challenge);

  // The flow is over: the same callback again is nobody's.
  EXPECT_FALSE(rig.provider->hasPendingFlow());
  EXPECT_FALSE(rig.deliver("code=the-code&state=" + state));
}

TEST(WebAccountSignIn, GeneratedValuesHaveTheirLengthsWhateverTheRandomBytes) {
  // Chosen for the edges of the alphabet. In base64, zero bytes give "A" throughout and 0xff bytes
  // give index 63; three 0xfb bytes split into 62, 63, 47, 59, which is "-_v7" in the URL alphabet
  // but "+/v7" in the plain one.
  for (const char fill : {'\x00', '\xff', '\xfb'}) {
    const PkceValues values = generatePkceValues([fill](int count) { return QByteArray(count, fill); });
    EXPECT_EQ(values.codeVerifier.size(), 64);
    EXPECT_EQ(values.state.size(), 32);
    EXPECT_EQ(values.codeChallenge.size(), 43);
    for (const QString& text : {values.codeVerifier, values.state, values.codeChallenge}) {
      EXPECT_TRUE(kBase64Url.match(text).hasMatch()) << text.toStdString();
    }
  }
  // Two draws from the system's random source must differ, which a fixed or reused state would
  // fail.
  EXPECT_NE(generatePkceValues(systemSecureRandom()).state, generatePkceValues(systemSecureRandom()).state);
}

// The first callback uses up the flow even when it is refused, so a state cannot be tried again
// and again.
TEST(WebAccountSignIn, AWrongStateIsRefusedAndConsumesTheFlow) {
  AccountServiceRig rig;
  rig.answerExchange(testing::kAnaExchange);
  QCoro::Task<AuthSession> signIn = rig.provider->signInWithProvider("google");
  const QString state = rig.lastState();

  // Differs in the last character alone and keeps the length at 32. Choosing by the final letter
  // makes sure that the result is never the real state by chance.
  const QString wrong = state.left(31) + (state.endsWith('A') ? "B" : "A");
  EXPECT_TRUE(rig.deliver("code=abc&state=" + wrong));
  EXPECT_EQ(failureCode([&] { blockingWait(std::move(signIn)); }), "state_mismatch");
  // The right state comes too late: no flow is left to claim it, and no code was sent to the
  // service.
  EXPECT_FALSE(rig.deliver("code=abc&state=" + state));
  EXPECT_TRUE(rig.service.received().isEmpty());
  EXPECT_FALSE(rig.token());
}

TEST(WebAccountSignIn, CallbacksAndExchangeRepliesEndTheFlowWithTheirCodes) {
  struct Case {
    const char* callback;  // "%1" is the state
    int status;
    QByteArray reply;
    const char* code;
  };
  // The first two rows fail on the callback alone, though the exchange would have succeeded. After
  // that, an error text from the service is passed on as the code, while a numeric error, an "ok"
  // that is a string, or a body that is no JSON becomes request_failed.
  const std::vector<Case> cases{
      {"error=access_denied&code=abc&state=%1", 200, testing::kAnaExchange, "provider_cancelled"},
      {"state=%1&code=%20", 200, testing::kAnaExchange, "provider_cancelled"},
      {"code=abc&state=%1", 400, R"({"ok":false,"error":"invalid_grant"})", "invalid_grant"},
      {"code=abc&state=%1", 200, R"({"ok":"true","session_token":"t","user":{"id":"u"}})", "request_failed"},
      {"code=abc&state=%1", 500, R"({"error":5})", "request_failed"},
      {"code=abc&state=%1", 200, "<html>", "request_failed"},
      {"code=abc&state=%1", 200, R"({"ok":true,"session_token":"  ","user":{"id":"u"}})", "missing_session_token"},
      {"code=abc&state=%1", 200, R"({"ok":true,"session_token":"t","user":{"id":" "}})", "invalid_user"},
      {"code=abc&state=%1", 200, R"({"ok":true,"session_token":"t"})", "invalid_user"},
  };
  // One rig serves the whole table, so a row that left its flow pending would make the next one
  // fail with flow_in_progress.
  AccountServiceRig rig;
  for (const Case& c : cases) {
    rig.answerExchange(c.reply, c.status);
    QCoro::Task<AuthSession> signIn = rig.provider->signInWithProvider("google");
    // QString::arg fills the lowest-numbered marker, so in "state=%1&code=%20" the state replaces
    // %1 and %20 stays, to be read as an encoded space.
    EXPECT_TRUE(rig.deliver(QString::fromLatin1(c.callback).arg(rig.lastState())));
    EXPECT_EQ(failureCode([&] { blockingWait(std::move(signIn)); }), c.code) << c.reply.toStdString();
    EXPECT_FALSE(rig.token()) << c.code << ": nothing is stored";
  }
}

TEST(WebAccountSignIn, OneFlowAtATimeUntilItExpires) {
  AccountServiceRig rig;
  // An unknown provider is refused before a browser opens or a flow begins.
  EXPECT_EQ(failureCode([&] { blockingWait(rig.provider->signInWithProvider("dropbox")); }), "provider_unavailable");
  EXPECT_TRUE(rig.browser->launched.isEmpty());

  QCoro::Task<AuthSession> first = rig.provider->signInWithProvider("google");
  EXPECT_EQ(failureCode([&] { blockingWait(rig.provider->signInWithProvider("github")); }), "flow_in_progress");
  // Linking shares the one slot with sign-in. No token is stored here, so the pending flow is
  // noticed before the missing token.
  EXPECT_EQ(failureCode([&] { blockingWait(rig.provider->linkProvider("github")); }), "flow_in_progress");
  // 299 s and 1 s make 300 s, the lifetime of a flow: still pending just before, ended at the
  // mark.
  rig.timers.advance(299s);
  EXPECT_TRUE(rig.provider->hasPendingFlow());
  rig.timers.advance(1s);
  EXPECT_EQ(failureCode([&] { blockingWait(std::move(first)); }), "flow_expired");
  EXPECT_FALSE(rig.provider->hasPendingFlow());

  // When the browser does not open, the flow must go along with its expiry timer; otherwise the
  // user would be locked out until it ran down.
  rig.browser->opens = false;
  EXPECT_EQ(failureCode([&] { blockingWait(rig.provider->signInWithProvider("github")); }), "browser_launch_failed");
  EXPECT_FALSE(rig.provider->hasPendingFlow());
  EXPECT_EQ(rig.timers.pendingCount(), 0u);
}

TEST(WebAccountSignIn, AnExchangeUnderWayIsEndedOnlyByItsOwnOutcome) {
  AccountServiceRig rig;
  // The answer is held back 400 ms, which leaves time to act while the exchange is open.
  rig.service.setReply("POST /api/auth/exchange", testing::CannedReply{200, testing::kAnaExchange, 400});
  QCoro::Task<AuthSession> signIn = rig.provider->signInWithProvider("google");
  const QString state = rig.lastState();
  // Calls the provider directly and keeps the task, so that the stray callback and the clock step
  // below fall inside the exchange.
  QCoro::Task<bool> exchange = rig.provider->completeCallback(AccountServiceRig::callback("code=abc&state=" + state));

  // A stray callback and the expiry while the exchange runs change nothing.
  EXPECT_TRUE(rig.deliver("code=other&state=wrong"));
  // The full lifetime that ends a waiting flow elsewhere; once the exchange has begun it no longer
  // counts.
  rig.timers.advance(300s);
  EXPECT_TRUE(blockingWait(std::move(exchange)));
  EXPECT_EQ(blockingWait(std::move(signIn)).userId, "u-1");
  EXPECT_EQ(rig.token(), "tok-123");
  // The stray "code=other" was claimed but never exchanged.
  EXPECT_EQ(rig.service.received("/api/auth/exchange").size(), 1);
}

TEST(WebAccountSignIn, ASlowOrUnreachableServiceEndsTheFlowAsTimeoutOrNetworkError) {
  AccountServiceRig rig(1000ms);
  // 3000 ms against the rig's limit of 1000 ms.
  rig.service.setReply("POST /api/auth/exchange", testing::CannedReply{200, testing::kAnaExchange, 3000});
  QCoro::Task<AuthSession> slow = rig.provider->signInWithProvider("google");
  EXPECT_TRUE(rig.deliver("code=abc&state=" + rig.lastState()));
  EXPECT_EQ(failureCode([&] { blockingWait(std::move(slow)); }), "timeout");

  // A stopped service fails as network_error, distinct from the timeout above. That a second
  // sign-in can start at all shows the timed-out flow was cleared.
  rig.service.stop();
  QCoro::Task<AuthSession> down = rig.provider->signInWithProvider("google");
  EXPECT_TRUE(rig.deliver("code=abc&state=" + rig.lastState()));
  EXPECT_EQ(failureCode([&] { blockingWait(std::move(down)); }), "network_error");
  EXPECT_FALSE(rig.token());
}

TEST(WebAccountSignIn, TheBaseAddressMustBeHttpsOrLoopback) {
  for (const char* accepted : {"https://accounts.example.com", "https://accounts.example.com/base",
                               "http://127.0.0.1:8080", "http://127.0.0.2", "http://[::1]:9", "http://localhost:3000"}) {
    EXPECT_TRUE(WebAccountAuthIdentityProvider::isAcceptableBaseUri(QUrl(accepted))) << accepted;
  }
  // A private network address is not loopback, user info is refused even over https, and the last
  // entry is a host name that merely begins like a loopback address, which a prefix check would
  // let through.
  for (const char* refused : {"http://accounts.example.com", "http://10.1.2.3", "ftp://127.0.0.1", "https://user:pw@example.com",
                              "accounts.example.com", "http://127.0.0.1.example.com"}) {
    EXPECT_FALSE(WebAccountAuthIdentityProvider::isAcceptableBaseUri(QUrl(refused))) << refused;
  }
}

}  // namespace
}  // namespace zelk
