/*
 * Follows an OAuth callback address from its text form to the flow that consumes it. The first two
 * tests pin down which addresses and program arguments are accepted and how the query values are
 * decoded. The last one runs a whole sign-in against the fake account service, feeding callbacks
 * through the bootstrap and checking whether the sign-in or the connector handler receives them.
 */
#include "auth_test_support.h"

#include "core/auth/oauth_callback_bootstrap.h"

namespace zelk {
namespace {

using testing::AccountServiceRig;
using testing::blockingWait;

TEST(OAuthCallbackAddress, OnlyTheCallbackFormIsAccepted) {
  struct Case {
    const char* address;
    bool accepted;
  };
  // Scheme and host ignore letter case while the path does not. The query must be non-empty,
  // though it needs no known key, and even an empty fragment is refused.
  const std::vector<Case> cases{
      {"ztalvenor://oauth/callback?code=a&state=b", true},
      {"ZTALVENOR://OAUTH/callback?code=a", true},
      {"ztalvenor://oauth/callback?x", true},
      {"ztalvenor://oauth/Callback?code=a", false},
      {"ztalvenor://oauth/callback", false},
      {"ztalvenor://oauth/callback?", false},
      {"ztalvenor://oauth/callback/?code=a", false},
      {"ztalvenor://other/callback?code=a", false},
      {"https://oauth/callback?code=a", false},
      {"ztalvenor://user@oauth/callback?code=a", false},
      {"ztalvenor://oauth/callback?code=a#frag", false},
      {"ztalvenor://oauth/callback?code=a#", false},
      {"/callback?code=a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OAuthCallbackRouter::parse(QUrl(QString::fromLatin1(c.address))).has_value(), c.accepted) << c.address;
  }

  // A plus sign is read as a space and the ends are trimmed, so "+a%20b+" gives "a b". An escaped
  // %2B stays a real plus, and an empty `error` counts as absent.
  const auto envelope = OAuthCallbackRouter::parse(
      QUrl("ztalvenor://oauth/callback?code=+a%20b+&state=s1&error=&error_description=x%2By"));
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->code, "a b");
  EXPECT_EQ(envelope->state, "s1");
  EXPECT_EQ(envelope->error, std::nullopt);
  EXPECT_EQ(envelope->errorDescription, "x+y");
}

TEST(OAuthCallbackAddress, TheFirstPrefixedArgumentDecides) {
  const QString good = "--oauth-callback=ztalvenor://oauth/callback?code=a&state=b";
  EXPECT_EQ(OAuthCallbackRouter::uriFromArguments({"zelk_talvenor", "--verbose", good}),
            QUrl("ztalvenor://oauth/callback?code=a&state=b"));
  EXPECT_FALSE(OAuthCallbackRouter::uriFromArguments({"--oauth-callback=ztalvenor://oauth/callback"}));
  // A bad first match ends the search: the good argument after it is not tried.
  EXPECT_FALSE(OAuthCallbackRouter::uriFromArguments({"--oauth-callback=ztalvenor://oauth/nope?code=a", good}));
  EXPECT_FALSE(OAuthCallbackRouter::uriFromArguments({"--oauth-callback=http://[::1", good}));
  EXPECT_FALSE(OAuthCallbackRouter::uriFromArguments({"ztalvenor://oauth/callback?code=a"}));
}

TEST(OAuthCallbackIntake, AStartArgumentCompletesThePendingSignIn) {
  AccountServiceRig rig;
  rig.answerExchange(testing::kAnaExchange);
  // The sign-in has to be pending before its callback arrives, and its state is read back below to
  // build a matching address.
  QCoro::Task<AuthSession> signIn = rig.provider->signInWithProvider("google");
  int connectorCalls = 0;
  const OAuthCallbackHandler connectors = [&connectorCalls](QUrl) -> QCoro::Task<void> {
    ++connectorCalls;
    throw StateError("no connector authorisation was started");
    // Never reached, but it makes the lambda a coroutine, so the exception is carried by the task
    // instead of leaving the call itself.
    co_return;
  };
  OAuthCallbackBootstrap bootstrap(makeOAuthCallbackDispatch(rig.provider, connectors));

  // An address without a query is refused and leaves the sign-in pending for the next call.
  EXPECT_FALSE(blockingWait(bootstrap.process({"app", "--oauth-callback=ztalvenor://oauth/callback"})));
  EXPECT_TRUE(blockingWait(
      bootstrap.process({"app", "--oauth-callback=ztalvenor://oauth/callback?code=abc&state=" + rig.lastState()})));
  EXPECT_EQ(blockingWait(std::move(signIn)).userId, "u-1");
  EXPECT_EQ(connectorCalls, 0);

  // Nothing pending: the connector flow gets it and refuses; nothing else happens.
  EXPECT_FALSE(blockingWait(bootstrap.process({"--oauth-callback=ztalvenor://oauth/callback?code=abc&state=x"})));
  EXPECT_EQ(connectorCalls, 1);
  // The single request is the first callback's exchange; the unmatched one sent nothing to the
  // service.
  EXPECT_EQ(rig.service.received().size(), 1);
}

}  // namespace
}  // namespace zelk
