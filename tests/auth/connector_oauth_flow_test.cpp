/*
 * Drives the OAuth link flow from the callback URI to the installed identity, with a scripted
 * broker in place of the network and a fake clock. ConnectorFlowTest registers pending
 * authorizations under known states; a callback is matched to one of them, checked, exchanged
 * through the broker, and its reply is checked before a grant is kept. A callback refused before
 * the exchange leaves its pending entry in place, while one that reached the broker uses it up.
 * The remaining tests take single pieces on their own: the token response rules, the nonce
 * comparison, the stored client ids and the wiring that joins flow and store.
 */
#include "connector_test_support.h"
#include "core/auth/auth_identity_provider.h"
#include "features/connectors/application/account_cloud_connect_wiring.h"
#include "features/connectors/application/account_oauth_flow.h"
#include "features/connectors/application/oauth_client_configuration_store.h"
#include "features/connectors/domain/constant_time_text.h"
#include "features/connectors/domain/invalid_argument.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/thrown.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::flowFailure;
using testing::scopes;

// The fixture clock and the default issue time share this instant, so lifetimes in the tables
// count from the moment of the check.
const DateTime kNow = DateTime::utcFromFields(2026, 12, 14, 10);
// Microseconds, the unit addMicroseconds takes: 24 * 3600 * 1,000,000.
constexpr std::int64_t kDay = 86'400'000'000;

// The defaults form a reply that passes every check, so a test names only what it breaks.
// `lifetime` is in microseconds, one hour by default, and counts from `issued`: moving `issued`
// back a day moves the expiry back with it, which is how the expired cases are made.
OAuthTokenResponse response(QString provider = QStringLiteral("dropbox"),
                            QSet<QString> granted = scopes({"files.read", "account_info.read"}),
                            std::int64_t lifetime = 3'600'000'000, QString refresh = QStringLiteral("r-1"),
                            DateTime issued = kNow) {
  return OAuthTokenResponse({std::move(provider), QStringLiteral("acct-9"), QStringLiteral("Ana"),
                             QStringLiteral("a-1"), std::move(refresh), issued.addMicroseconds(lifetime), issued,
                             std::move(granted)});
}

// Each test starts with three pending authorizations: s1 without a nonce, s2 expecting the nonce
// n-1, and one under a state of two spaces. Tests may consume them freely, since googletest builds
// a new fixture for each test.
class ConnectorFlowTest : public ::testing::Test {
 protected:
  ConnectorFlowTest() {
    clock.set(kNow);
    // The broker calls this function on every exchange, and an empty std::function would throw
    // std::bad_function_call instead of answering.
    broker->answer = [](const OAuthTokenExchangeRequest&) { return response(); };
    flow.addPendingAuthorization(QStringLiteral("s1"), request());
    OAuthAuthorizationRequest withNonce = request();
    withNonce.nonce = QStringLiteral("n-1");
    flow.addPendingAuthorization(QStringLiteral("s2"), withNonce);
    // Registered so that a blank state has something it could match. The callback with
    // state=%20%20 must still be refused as missing its state.
    flow.addPendingAuthorization(QStringLiteral("  "), request());
  }

  static OAuthAuthorizationRequest request() {
    return {testing::dropboxClient(), scopes({"files.read", "account_info.read"}), std::nullopt,
            QStringLiteral("verifier-1")};
  }
  LinkedIdentityResult complete(const QString& uri) {
    return blockingWait(flow.completeAuthorization(QUrl(uri)));
  }

  testing::FakeClock clock;
  // `clock` and `broker` must stay declared above `flow`: members are initialised in declaration
  // order, and the flow is built from the broker and the address of the clock.
  std::shared_ptr<testing::ScriptedTokenBroker> broker = std::make_shared<testing::ScriptedTokenBroker>();
  AccountOAuthFlow flow{broker, {}, &clock};
};

// The rows also fix which complaint wins when several apply. Doubled or conflicting parameters are
// reported even when the state is absent, and a denial is reported although there is no code.
// States match by case, so S1 is unknown. The redirect must agree in scheme, host part, port and
// path; leaving out the port or adding a user name is a mismatch. A code of + decodes to a space
// and counts as missing.
TEST_F(ConnectorFlowTest, CallbacksAreRefusedBeforeAnyExchangeWithTheirCodeAndMessage) {
  const QString at = testing::kRedirect;
  const struct {
    QString uri;
    const char* expected;
  } cases[] = {
      {QStringLiteral("connector/callback?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback must be an absolute URI."},
      {QStringLiteral("http://127.0.0.1:43110?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback must be an absolute URI."},
      {at + QStringLiteral("?state=s1&state=s1&code=c"),
       "OAuthFlowException(callbackInvalid): OAuth callback contains duplicate or conflicting parameters."},
      {at + QStringLiteral("?code=c&error=access_denied"),
       "OAuthFlowException(callbackInvalid): OAuth callback contains duplicate or conflicting parameters."},
      {at + QStringLiteral("?code=c"), "OAuthFlowException(stateMismatch): OAuth callback is missing state."},
      {at + QStringLiteral("?state=S1&code=c"), "OAuthFlowException(stateMismatch): OAuth callback state is unknown."},
      {QStringLiteral("http://127.0.0.1:43111/connector/callback?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback does not match the registered redirect URI."},
      {QStringLiteral("http://127.0.0.1/connector/callback?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback does not match the registered redirect URI."},
      {QStringLiteral("http://eve@127.0.0.1:43110/connector/callback?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback does not match the registered redirect URI."},
      {QStringLiteral("https://127.0.0.1:43110/connector/callback?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback does not match the registered redirect URI."},
      {QStringLiteral("http://127.0.0.1:43110/connector/other?state=s1&code=c"),
       "OAuthFlowException(callbackMismatch): OAuth callback does not match the registered redirect URI."},
      {at + QStringLiteral("?state=%20%20&code=c"),
       "OAuthFlowException(stateMismatch): OAuth callback is missing state."},
      {at + QStringLiteral("?state=s1&error=access_denied"),
       "OAuthFlowException(authorizationDenied): The provider denied the authorization request."},
      {at + QStringLiteral("?state=s2&code=c"), "OAuthFlowException(nonceMissing): OAuth callback is missing nonce."},
      {at + QStringLiteral("?state=s2&code=c&nonce=n-2"),
       "OAuthFlowException(nonceMismatch): OAuth callback nonce does not match the authorization request."},
      {at + QStringLiteral("?state=s2&code=c&nonce=n-1x"),
       "OAuthFlowException(nonceMismatch): OAuth callback nonce does not match the authorization request."},
      {at + QStringLiteral("?state=s1"), "OAuthFlowException(callbackInvalid): OAuth callback is missing code."},
      {at + QStringLiteral("?state=s1&code=+"), "OAuthFlowException(callbackInvalid): OAuth callback is missing code."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flowFailure([&] { complete(c.uri); }), QString::fromUtf8(c.expected)) << c.uri.toStdString();
  }
  // No refusal reached the broker, and none used up its pending entry. If one did, a stray or
  // malformed callback could end a sign-in that is still under way.
  EXPECT_TRUE(broker->requests.isEmpty());
  EXPECT_TRUE(flow.isPending(QStringLiteral("s1")));
  EXPECT_TRUE(flow.isPending(QStringLiteral("s2")));
  EXPECT_TRUE(flow.isPending(QStringLiteral("  ")));
  // A denied authorisation can still be completed afterwards.
  EXPECT_EQ(complete(testing::kRedirect + QStringLiteral("?state=s1&code=c")).toString(),
            QStringLiteral("LinkedIdentityResult(dropbox/acct-9)"));
}

// The parameters come in another order than in the other tests, with an extra one and a fragment,
// and none of that matters. The code arrives percent-encoded as c%2F1 and must reach the broker
// decoded as c/1.
TEST_F(ConnectorFlowTest, ACompletedCallbackExchangesOnceAndInstallsTheIdentity) {
  const LinkedIdentityResult result =
      complete(testing::kRedirect + QStringLiteral("?code=c%2F1&nonce=n-1&state=s2&extra=kept#frag"));

  // Fatal on a mismatch, because front() on an empty list is undefined.
  ASSERT_EQ(broker->requests.size(), 1);
  const OAuthTokenExchangeRequest& sent = broker->requests.front();
  EXPECT_EQ(sent.code, QStringLiteral("c/1"));
  EXPECT_EQ(sent.codeVerifier, QStringLiteral("verifier-1"));
  // The broker gets the registered redirect URI, not the callback URI with its query and fragment.
  EXPECT_EQ(sent.redirectUri, QUrl(testing::kRedirect));
  EXPECT_EQ(sent.scopes, scopes({"files.read", "account_info.read"}));

  // A connection id is the provider id, a slash and the provider's account id. The same text is
  // the key in linkedIdentities() and grants().
  EXPECT_EQ(result.identity.connectionId, QStringLiteral("dropbox/acct-9"));
  EXPECT_EQ(result.grant.providerId, QStringLiteral("dropbox"));
  EXPECT_EQ(result.grant.accessToken, QStringLiteral("a-1"));
  EXPECT_EQ(result.grant.refreshToken, QStringLiteral("r-1"));
  EXPECT_EQ(result.grant.expiresAt, kNow.addMicroseconds(3'600'000'000));
  EXPECT_TRUE(result.grant.supportsRefresh);
  EXPECT_EQ(result.grant.generation, 1);
  EXPECT_TRUE(flow.linkedIdentities().contains(QStringLiteral("dropbox/acct-9")));
  EXPECT_EQ(flow.grants().value(QStringLiteral("dropbox/acct-9")).accessToken, QStringLiteral("a-1"));

  // Consumed: the same state again is unknown.
  EXPECT_EQ(flowFailure([&] { complete(testing::kRedirect + QStringLiteral("?state=s2&code=c&nonce=n-1")); }),
            QStringLiteral("OAuthFlowException(stateMismatch): OAuth callback state is unknown."));
}

// Once the exchange has been tried the state is spent, whether the broker threw or its reply was
// refused. This is the opposite of callbacks refused earlier, which keep their entry.
TEST_F(ConnectorFlowTest, BrokerFailuresConsumeTheAuthorisation) {
  const struct {
    // The throwing lambdas below spell out their return type: one that only throws would be
    // deduced as returning void and could not be stored in this std::function. Any other exception
    // becomes tokenExchangeFailed with a fixed text, so "socket closed" is not passed on, while an
    // OAuthFlowException comes through with its own code and message.
    std::function<OAuthTokenResponse(const OAuthTokenExchangeRequest&)> answer;
    const char* expected;
  } cases[] = {
      {[](const OAuthTokenExchangeRequest&) -> OAuthTokenResponse { throw std::runtime_error("socket closed"); },
       "OAuthFlowException(tokenExchangeFailed): OAuth broker operation failed."},
      {[](const OAuthTokenExchangeRequest&) -> OAuthTokenResponse {
         throw OAuthFlowException(OAuthFlowErrorCode::connectorUnavailable, QStringLiteral("not configured"));
       },
       "OAuthFlowException(connectorUnavailable): not configured"},
      {[](const OAuthTokenExchangeRequest&) { return response(QStringLiteral("onedrive")); },
       "OAuthFlowException(invalidTokenResponse): Token response violates the current link contract."},
  };
  for (const auto& c : cases) {
    // Registered again on each pass, because the previous failure consumed it.
    flow.addPendingAuthorization(QStringLiteral("s9"), request());
    broker->answer = c.answer;
    EXPECT_EQ(flowFailure([&] { complete(testing::kRedirect + QStringLiteral("?state=s9&code=c")); }),
              QString::fromUtf8(c.expected));
    EXPECT_FALSE(flow.isPending(QStringLiteral("s9")));
  }
  // A reply that fails its check must leave no grant behind, although the broker did deliver
  // tokens.
  EXPECT_TRUE(flow.grants().isEmpty());
}

// Rows with two faults show the order of the codes: a needed but absent refresh token comes first,
// then an implausible lifetime, then a wrong provider or an expired token, and last the scopes.
// The message is chosen separately: a lifetime that is too long brings its own text even when the
// code is already invalidTokenResponse, as with no refresh token and 91 days.
TEST(ConnectorTokenResponseCheck, RefusalsFollowTheirOrder) {
  const QSet<QString> asked = scopes({"files.read", "account_info.read"});
  const char* kContract = "Token response violates the current link contract.";
  const char* kLifetime = "Token response states a lifetime longer than any token may live; refusing to store it.";
  const struct {
    const char* name;
    OAuthTokenResponse answer;
    bool requiresRefresh;
    // Empty means that the reply is accepted.
    std::optional<OAuthFlowErrorCode> code;
    const char* message;
  } cases[] = {
      {"sound", response(), true, std::nullopt, ""},
      {"no refresh token when none is needed", response(QStringLiteral("dropbox"), asked, 3'600'000'000, QString()),
       false, std::nullopt, ""},
      {"exactly 90 days", response(QStringLiteral("dropbox"), asked, 90 * kDay), false, std::nullopt, ""},
      {"no refresh token", response(QStringLiteral("dropbox"), asked, 3'600'000'000, QString()), true,
       OAuthFlowErrorCode::invalidTokenResponse, kContract},
      {"no refresh token and 91 days", response(QStringLiteral("dropbox"), asked, 91 * kDay, QString()), true,
       OAuthFlowErrorCode::invalidTokenResponse, kLifetime},
      {"91 days from another provider", response(QStringLiteral("onedrive"), asked, 91 * kDay), false,
       OAuthFlowErrorCode::implausibleTokenLifetime, kLifetime},
      {"another provider", response(QStringLiteral("onedrive")), false, OAuthFlowErrorCode::invalidTokenResponse,
       kContract},
      {"expired",
       response(QStringLiteral("dropbox"), asked, 60'000'000, QStringLiteral("r"), kNow.addMicroseconds(-kDay)), false,
       OAuthFlowErrorCode::invalidTokenResponse, kContract},
      {"expired with an extra scope",
       response(QStringLiteral("dropbox"), scopes({"files.read", "account_info.read", "files.write"}), 60'000'000,
                QStringLiteral("r"), kNow.addMicroseconds(-kDay)),
       false, OAuthFlowErrorCode::invalidTokenResponse, kContract},
      {"an extra scope",
       response(QStringLiteral("dropbox"), scopes({"files.read", "account_info.read", "files.write"})), false,
       OAuthFlowErrorCode::scopeEscalation, kContract},
      {"a dropped scope", response(QStringLiteral("dropbox"), scopes({"files.read"})), false,
       OAuthFlowErrorCode::scopeEscalation, kContract},
      {"a swapped scope", response(QStringLiteral("dropbox"), scopes({"files.read", "files.write"})), false,
       OAuthFlowErrorCode::scopeEscalation, kContract},
  };
  // The limit is inclusive: 90 days pass and 91 do not. The expired rows were issued a day before
  // kNow and lived for 60 seconds. Scopes must equal the requested set, so a dropped scope is
  // refused like an added one, and swapping one for another fails although the count is still two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = testing::thrownBy<OAuthFlowException>([&] {
      AccountOAuthFlow::checkTokenResponse(asked, QStringLiteral("dropbox"), c.answer, c.requiresRefresh, kNow);
    });
    // Fatal on a mismatch, because the lines below dereference both optionals; accepted rows leave
    // the loop right after.
    ASSERT_EQ(error.has_value(), c.code.has_value());
    if (!error) continue;
    EXPECT_EQ(error->code(), *c.code);
    EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
  }
}

// The first three changes break two fields at once, and the error must name the one checked first:
// the access token, then the ids, then the display name, then the scopes. A blank account id is
// reported under providerId, since both ids share one check.
TEST(ConnectorTokenResponseCheck, ConstructionRefusesMissingFieldsInOrder) {
  using F = OAuthTokenResponse::Fields;
  // Padded on purpose, to show that blanks around a value are removed. The refresh token is empty
  // and the expiry equals the issue time; construction accepts both, as lifetime and refresh rules
  // belong to checkTokenResponse.
  const F good{QStringLiteral(" DropBox "), QStringLiteral(" a "), QStringLiteral(" Ana "), QStringLiteral(" t "),
               QString(), kNow, kNow, scopes({"x"})};
  const struct {
    std::function<void(F&)> change;
    const char* argument;
    const char* message;
  } cases[] = {
      {[](F& f) {
         f.accessToken = QStringLiteral("  ");
         f.providerId.clear();
       },
       "accessToken", "Token response field is required."},
      {[](F& f) {
         f.providerAccountId = QStringLiteral(" ");
         f.displayName.clear();
       },
       "providerId", "Token response requires providerId and providerAccountId."},
      {[](F& f) {
         f.displayName = QStringLiteral(" ");
         f.grantedScopes.clear();
       },
       "displayName", "Token response requires a non-empty displayName."},
      {[](F& f) { f.grantedScopes.clear(); }, "grantedScopes", "Token response requires explicit granted scopes."},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, so one row's damage does not carry over to the next.
    F fields = good;
    c.change(fields);
    // The braces matter: OAuthTokenResponse(fields); would declare a new variable called fields
    // instead of constructing a response from the existing one.
    const auto error = testing::thrownBy<InvalidArgument>([&] { OAuthTokenResponse{fields}; });
    ASSERT_TRUE(error) << c.argument;
    EXPECT_EQ(error->name(), QString::fromUtf8(c.argument));
    EXPECT_EQ(error->message(), QString::fromUtf8(c.message));
  }
  const OAuthTokenResponse trimmed(good);
  // The provider id is lower-cased as well as trimmed, so DropBox and dropbox are one provider.
  EXPECT_EQ(trimmed.providerId(), QStringLiteral("dropbox"));
  EXPECT_EQ(trimmed.providerAccountId(), QStringLiteral("a"));
  EXPECT_EQ(trimmed.accessToken(), QStringLiteral("t"));
}

// A shared prefix is not enough in either direction: n-1 differs from n-10 whichever comes first,
// and an empty text equals only another empty one. The last check passes the length 3 explicitly,
// since fromUtf8 would otherwise stop at the zero byte and yield plain ab.
TEST(ConnectorNonceCompare, ComparesWholeTextsOnly) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"n-1", "n-1", true},  {"", "", true},      {"n-1", "n-2", false}, {"n-1", "n-10", false},
      {"n-10", "n-1", false}, {"", "n", false},   {"é", "e", false},     {"é", "é", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(constantTimeTextEquals(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.equal) << c.a << " " << c.b;
  }
  // A string with an embedded zero byte is not equal to its prefix.
  EXPECT_FALSE(constantTimeTextEquals(QStringLiteral("ab"), QString::fromUtf8("ab\0", 3)));
}

TEST(ConnectorClientIds, AreStoredTrimmedUnderTheProvidersKey) {
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  OAuthClientConfigurationStore clients(store);

  // The client id comes first and the provider second. Both are strings, so swapped arguments
  // would still compile.
  const auto blank = testing::thrownBy<InvalidArgument>(
      [&] { blockingWait(clients.writeClientId(QStringLiteral("   "), QStringLiteral("dropbox"))); });
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->name(), QStringLiteral("clientId"));
  EXPECT_EQ(blank->message(), QStringLiteral("Client ID is required."));
  EXPECT_TRUE(store->values().isEmpty());

  // The provider is trimmed and lower-cased to form the key; the client id is only trimmed. The
  // whole map is compared, so a blank id that had been written earlier would show up here too.
  blockingWait(clients.writeClientId(QStringLiteral("  abc.apps  "), QStringLiteral("  Dropbox ")));
  EXPECT_EQ(store->values(), (QHash<QString, QString>{{QStringLiteral("oauth.client_id.dropbox"),
                                                       QStringLiteral("abc.apps")}}));
}

// A managed client id applies to google_drive alone, whatever the case or padding of the name
// asked for. An id made of blanks counts as none.
TEST(ConnectorClientIds, OnlyANonEmptyManagedGoogleDriveIdCounts) {
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  const OAuthClientConfigurationStore released(store);
  const OAuthClientConfigurationStore managed(store, QStringLiteral("  drive-id  "));
  const OAuthClientConfigurationStore blankManaged(store, QStringLiteral("   "));
  EXPECT_EQ(managed.managedClientIdFor(QStringLiteral(" Google_Drive ")), QStringLiteral("drive-id"));
  EXPECT_EQ(managed.managedClientIdFor(QStringLiteral("dropbox")), std::nullopt);
  EXPECT_EQ(blankManaged.managedClientIdFor(QStringLiteral("google_drive")), std::nullopt);

  // Built without a managed id, like `released`, so no provider in the manifest may claim to have
  // one.
  const AccountCloudConnectWiring wiring(store);
  for (const ProviderConnectorEntry& entry : ProviderConnectorManifest::standard().all()) {
    EXPECT_EQ(released.managedClientIdFor(entry.providerId()), std::nullopt) << entry.providerId().toStdString();
    EXPECT_FALSE(wiring.usesManagedClientId(entry.providerId())) << entry.providerId().toStdString();
  }
}

TEST(ConnectorWiring, RefusesEveryCallbackWhileNothingWasStartedAndWritesOnlyAfterALink) {
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  AccountCloudConnectWiring wiring(store);
  // Starting a connection this way registers no pending authorization and writes nothing, which is
  // why the callback with state=x is unknown afterwards.
  wiring.onConnectProvider(*ProviderConnectorManifest::standard().get(QStringLiteral("google_drive")));
  EXPECT_EQ(
      flowFailure([&] {
        blockingWait(wiring.completeAuthorization(QUrl(QStringLiteral("ztalvenor://oauth/callback?state=x&code=c"))));
      }),
      QStringLiteral("OAuthFlowException(stateMismatch): OAuth callback state is unknown."));
  // An absent state and an unknown one have separate messages. Both are reported here although no
  // redirect URI has been registered to compare with.
  EXPECT_EQ(flowFailure([&] {
              blockingWait(wiring.completeAuthorization(QUrl(QStringLiteral("ztalvenor://oauth/callback?code=c"))));
            }),
            QStringLiteral("OAuthFlowException(stateMismatch): OAuth callback is missing state."));
  EXPECT_TRUE(store->values().isEmpty()) << "the connect action touches nothing";

  // Callbacks the account service does not claim reach the wiring.
  auto shared = std::make_shared<AccountCloudConnectWiring>(store);
  // The state error can only come from the connector flow, so seeing it proves that the dispatcher
  // passed the callback on when the account service did not claim it.
  const OAuthCallbackHandler dispatch = makeOAuthCallbackDispatch(std::make_shared<UnavailableAuthIdentityProvider>(),
                                                                  connectorCallbackHandler(shared));
  EXPECT_EQ(flowFailure([&] {
              blockingWait(dispatch(QUrl(QStringLiteral("ztalvenor://oauth/callback?state=x&code=c"))));
            }),
            QStringLiteral("OAuthFlowException(stateMismatch): OAuth callback state is unknown."));
}

}  // namespace
}  // namespace zelk
