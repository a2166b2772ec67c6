/*
 * Covers the way from a token endpoint's HTTP reply to the entries in the credential store.
 * HttpOAuthTokenBroker is tested first through its static parsing functions, then over real HTTP
 * against a fake local service. One test runs a whole link through AccountCloudConnectWiring,
 * where a reply must pass the flow's check before OAuthTokenGrantStore writes it. The rest
 * describe the stored layout: a group of entries per connection plus an index, which decides what
 * counts as connected.
 */
#include "connector_test_support.h"
#include "core/auth/account_http_client.h"
#include "core/json/json.h"
#include "core/security/credential_store_provider.h"
#include "fake_account_service.h"
#include "features/connectors/application/account_cloud_connect_wiring.h"
#include "features/connectors/application/account_oauth_flow.h"
#include "features/connectors/application/connector_providers.h"
#include "features/connectors/application/http_oauth_token_broker.h"
#include "features/connectors/application/oauth_token_grant_store.h"
#include "core/state/provider_container.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::flowFailure;
using testing::scopes;

// Expiry times are reckoned from this instant, which is handed to parseReply directly and to the
// broker through the fake clock.
const DateTime kBrokerNow = DateTime::utcFromFields(2026, 12, 14, 10);

// The defaults are awkward on purpose: the client id has blanks around it and the code holds a
// slash, a space and a plus sign, so the form encoding can be seen in the request body.
OAuthTokenExchangeRequest exchangeRequest(QUrl endpoint = QUrl(QStringLiteral("http://127.0.0.1:9/token")),
                                          std::optional<QString> clientId = QStringLiteral(" client-1 ")) {
  OAuthConnectorClient client = testing::dropboxClient(std::move(endpoint), std::move(clientId));
  // `client` is copied, not moved, because its redirectUri is read later in the same list.
  return {client, QStringLiteral("c/1 +"), QStringLiteral("verifier-1"), client.redirectUri,
          scopes({"files.read", "account_info.read"})};
}

// Each field falls back on its own. Without expires_in a token lasts 3600 seconds, without an
// account id it becomes account-dropbox, and without a name it is the connector's. user_id wins
// over sub, and display_name over name over user_name. An absent or empty scope means the
// requested scopes were granted. Two spaces in a row leave an empty scope between them, so such a
// reply yields three entries, not two.
TEST(ConnectorTokenBroker, RepliesFillTheirDefaultsAndSplitScopesAtSingleSpaces) {
  // Turns expires_in seconds into an instant; the factor is needed because the clock counts in
  // microseconds.
  const auto at = [](std::int64_t seconds) { return kBrokerNow.addMicroseconds(seconds * 1'000'000); };
  const struct {
    const char* body;
    const char* account;
    const char* name;
    // An absent refresh token and a null one both read as an empty string.
    const char* refresh;
    DateTime expires;
    QSet<QString> granted;
  } cases[] = {
      {R"({"access_token":"a"})", "account-dropbox", "Dropbox", "", at(3600),
       scopes({"files.read", "account_info.read"})},
      {R"({"access_token":"a","scope":"","refresh_token":null})", "account-dropbox", "Dropbox", "", at(3600),
       scopes({"files.read", "account_info.read"})},
      {R"({"access_token":"a","scope":"files.read  account_info.read"})", "account-dropbox", "Dropbox", "", at(3600),
       scopes({"files.read", "", "account_info.read"})},
      {R"({"access_token":" a ","expires_in":60,"refresh_token":"r","sub":"s-1","user_name":"ana_k"})", "s-1", "ana_k",
       "r", at(60), scopes({"files.read", "account_info.read"})},
      {R"({"access_token":"a","user_id":"u-1","sub":"s-1","name":"Ana","user_name":"ana_k","scope":"files.read"})",
       "u-1", "Ana", "", at(3600), scopes({"files.read"})},
      {R"({"access_token":"a","display_name":" Ana K ","name":"Ana","expires_in":0})", "account-dropbox", "Ana K", "",
       at(0), scopes({"files.read", "account_info.read"})},
      {R"({"access_token":"a","expires_in":315576000})", "account-dropbox", "Dropbox", "", at(315'576'000),
       scopes({"files.read", "account_info.read"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The upper limit of 315,576,000 seconds, ten years of 365.25 days, is still accepted here,
    // and so is 0, which expires at the moment of issue. Judging whether such a lifetime is
    // plausible is left to the flow's own check.
    const OAuthTokenResponse r = HttpOAuthTokenBroker::parseReply(QByteArray(c.body), exchangeRequest(), kBrokerNow);
    EXPECT_EQ(r.providerId(), QStringLiteral("dropbox"));
    EXPECT_EQ(r.accessToken(), QStringLiteral("a"));
    EXPECT_EQ(r.providerAccountId(), QString::fromUtf8(c.account));
    EXPECT_EQ(r.displayName(), QString::fromUtf8(c.name));
    EXPECT_EQ(r.refreshToken(), QString::fromUtf8(c.refresh));
    EXPECT_EQ(r.issuedAt(), kBrokerNow);
    EXPECT_EQ(r.expiresAt(), c.expires);
    EXPECT_EQ(r.grantedScopes(), c.granted);
  }
}

// The code tells the cases apart: text that is not a JSON object is invalidTokenResponse, while a
// proper object without a usable access_token is tokenExchangeFailed. Empty and null tokens count
// as absent.
TEST(ConnectorTokenBroker, UnusableRepliesAreRefused) {
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {"[]", "OAuthFlowException(invalidTokenResponse): Malformed JSON from token endpoint: Expected JSON map"},
      {"{}", "OAuthFlowException(tokenExchangeFailed): Token response missing required access_token field."},
      {R"({"access_token":""})",
       "OAuthFlowException(tokenExchangeFailed): Token response missing required access_token field."},
      {R"({"access_token":null})",
       "OAuthFlowException(tokenExchangeFailed): Token response missing required access_token field."},
  };
  // A lifetime outside 0 to 10 years, refused before it is turned into
  // microseconds, where the extremes would wrap around.
  for (const char* expiresIn : {"9223372036854775807", "-9223372036854775807", "-9223372036854775808",
                                "18446744073709551615", "9223372036854775808", "315576001", "-1"}) {
    // The list holds the ends of the signed 64-bit range, two values beyond it, and the nearest
    // values outside the limits, 315576001 and -1. At the limit the product with 1,000,000 is
    // about 3.2 * 10^14 and fits easily; from the extremes it would not.
    EXPECT_EQ(flowFailure([&] {
                HttpOAuthTokenBroker::parseReply(
                    QByteArray(R"({"access_token":"a","expires_in":)") + expiresIn + '}', exchangeRequest(), kBrokerNow);
              }),
              QStringLiteral("OAuthFlowException(invalidTokenResponse): "
                             "Token response states an expires_in outside 0 to 10 years."))
        << expiresIn;
  }
  for (const auto& c : cases) {
    EXPECT_EQ(flowFailure([&] { HttpOAuthTokenBroker::parseReply(QByteArray(c.body), exchangeRequest(), kBrokerNow); }),
              QString::fromUtf8(c.expected));
  }
  // Only the beginning is compared, because the rest is the JSON parser's own wording.
  EXPECT_TRUE(flowFailure([&] { HttpOAuthTokenBroker::parseReply("{\"access", exchangeRequest(), kBrokerNow); })
                  .startsWith(QStringLiteral(
                      "OAuthFlowException(invalidTokenResponse): Malformed JSON from token endpoint: ")));
  // Wrong JSON types are not the endpoint's format errors: the flow reports
  // them as a failed broker operation.
  for (const char* body : {R"({"access_token":7})", R"({"access_token":"a","expires_in":"60"})",
                           R"({"access_token":"a","expires_in":60.5})", R"({"access_token":"a","sub":5})"}) {
    // The prefix "(other: " is what flowFailure gives for an exception that is not an
    // OAuthFlowException. A fraction such as 60.5 and a number in quotes are both refused rather
    // than converted.
    EXPECT_TRUE(flowFailure([&] { HttpOAuthTokenBroker::parseReply(QByteArray(body), exchangeRequest(), kBrokerNow); })
                    .startsWith(QStringLiteral("(other: ")))
        << body;
  }
}

// Without a charset the body is read as Latin-1, where the byte E9 is é; with UTF-8, quoted or
// not, é takes the two bytes C3 A9.
TEST(ConnectorTokenBroker, ErrorRepliesAreQuotedUpToTwoKilobytesInTheirCharset) {
  // The two-byte é straddles the limit: 2047 bytes of x plus C3 make 2048, and A9 falls outside.
  // Read as UTF-8, the leftover half is dropped and 2047 characters remain; read as Latin-1, C3 is
  // a character of its own and all 2048 stay. So the cut is made in bytes, before decoding.
  const QByteArray longBody = QByteArray(2047, 'x') + "\xC3\xA9" + QByteArray(3000, 'y');
  const struct {
    QByteArray body;
    QByteArray contentType;
    QString quoted;
  } cases[] = {
      {"caf\xE9", "text/plain", QStringLiteral("café")},
      {"caf\xC3\xA9", "text/plain; charset=UTF-8", QStringLiteral("café")},
      {"caf\xC3\xA9", "text/plain; charset=\"utf-8\"", QStringLiteral("café")},
      {"caf\xE9", "text/plain; charset=ISO-8859-1", QStringLiteral("café")},
      {longBody, "text/plain; charset=utf-8", QString(2047, u'x')},
      {longBody, "", QString::fromLatin1(longBody.left(2048))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HttpOAuthTokenBroker::errorMessage(503, c.body, c.contentType),
              QStringLiteral("Token endpoint responded with HTTP 503: ") + c.quoted)
        << c.contentType.toStdString();
  }
}

// Uses the real QtAccountHttpClient against the fake service, so what is asserted is what went
// over the wire. `clock` has to be declared before `broker`, which is given its address.
class ConnectorTokenEndpointTest : public ::testing::Test {
 protected:
  ConnectorTokenEndpointTest() { clock.set(kBrokerNow); }
  // The path must agree with the route given to setReply, POST /oauth2/token.
  QUrl endpoint() const { return QUrl(service.baseUri() + QStringLiteral("/oauth2/token")); }

  testing::FakeAccountService service;
  testing::FakeClock clock;
  HttpOAuthTokenBroker broker{std::make_shared<QtAccountHttpClient>(), &clock};
};

TEST_F(ConnectorTokenEndpointTest, PostsTheCodeAsAFormAndReadsTheReply) {
  service.setReply(QStringLiteral("POST /oauth2/token"),
                   {200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":120,"user_id":"u-7"})", 0});
  const OAuthTokenResponse reply = blockingWait(broker.exchange(exchangeRequest(endpoint())));

  // Fatal on a mismatch, since front() needs at least one request.
  ASSERT_EQ(service.received().size(), 1);
  const testing::ReceivedRequest sent = service.received().front();
  EXPECT_EQ(sent.method, QStringLiteral("POST"));
  EXPECT_EQ(sent.headers.value(QStringLiteral("content-type")), QStringLiteral("application/x-www-form-urlencoded"));
  EXPECT_EQ(sent.headers.value(QStringLiteral("accept")), QStringLiteral("application/json"));
  // The body is compared as a whole, so the order of the five fields counts too. A space is sent
  // as %20 and a plus as %2B, which keeps them apart for a server that reads + as a space. The
  // client id goes out with its blanks, untrimmed.
  EXPECT_EQ(sent.body, QByteArray("grant_type=authorization_code&client_id=%20client-1%20&code=c%2F1%20%2B"
                                  "&redirect_uri=http%3A%2F%2F127.0.0.1%3A43110%2Fconnector%2Fcallback"
                                  "&code_verifier=verifier-1"));
  EXPECT_EQ(reply.accessToken(), QStringLiteral("at-1"));
  EXPECT_EQ(reply.refreshToken(), QStringLiteral("rt-1"));
  EXPECT_EQ(reply.providerAccountId(), QStringLiteral("u-7"));
  // expires_in is 120, so the token runs out at 10:02 by the fake clock.
  EXPECT_EQ(reply.expiresAt(), kBrokerNow.addMicroseconds(120'000'000));
}

// A client id of blanks is treated like none at all, and both are refused before a request is
// made. The service therefore has to be empty at that point, before the replies with an error
// status are set up.
TEST_F(ConnectorTokenEndpointTest, RefusalsOfTheEndpointAndMissingClientIds) {
  EXPECT_EQ(flowFailure([&] { blockingWait(broker.exchange(exchangeRequest(endpoint(), QStringLiteral("  ")))); }),
            QStringLiteral("OAuthFlowException(connectorUnavailable): OAuth client ID is not configured for this "
                           "provider."));
  EXPECT_EQ(flowFailure([&] { blockingWait(broker.exchange(exchangeRequest(endpoint(), std::nullopt))); }),
            QStringLiteral("OAuthFlowException(connectorUnavailable): OAuth client ID is not configured for this "
                           "provider."));
  EXPECT_TRUE(service.received().isEmpty()) << "nothing is sent without a client id";

  const QByteArray error = R"({"error":"invalid_grant","error_description":"Code was already redeemed."})";
  service.setReply(QStringLiteral("POST /oauth2/token"), {400, error, 0});
  // A short error body is quoted in full, which keeps the endpoint's own reason visible to the
  // user.
  EXPECT_EQ(flowFailure([&] { blockingWait(broker.exchange(exchangeRequest(endpoint()))); }),
            QStringLiteral("OAuthFlowException(tokenExchangeFailed): Token endpoint responded with HTTP 400: ") +
                QString::fromUtf8(error));

  // The page is 10,013 bytes long, so the message keeps its first 2048: the opening tag and 2042
  // times p. It is plain ASCII, hence the Latin-1 conversion in the expectation gives the same
  // text.
  const QByteArray page = "<html>" + QByteArray(10'000, 'p') + "</html>";
  service.setReply(QStringLiteral("POST /oauth2/token"), {502, page, 0});
  const QString message = flowFailure([&] { blockingWait(broker.exchange(exchangeRequest(endpoint()))); });
  EXPECT_EQ(message,
            QStringLiteral("OAuthFlowException(tokenExchangeFailed): Token endpoint responded with HTTP 502: ") +
                QString::fromLatin1(page.left(2048)));
}

TEST_F(ConnectorTokenEndpointTest, ALinkThroughTheWiringStoresItsGrant) {
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  // The wiring gets the same fake clock, so the token's expiry is worked out and checked against
  // the same instant.
  AccountCloudConnectWiring wiring(store, std::make_shared<QtAccountHttpClient>(), &clock);
  OAuthConnectorClient client = testing::dropboxClient(endpoint());
  // Makes the refresh token compulsory, which is what the first reply fails on.
  client.requiresRefreshToken = true;
  // Two states are registered because the first link fails after its exchange, which uses up st-1.
  wiring.flow().addPendingAuthorization(QStringLiteral("st-1"),
                                        {client, scopes({"files.read"}), std::nullopt, QStringLiteral("v")});
  wiring.flow().addPendingAuthorization(QStringLiteral("st-2"),
                                        {client, scopes({"files.read"}), std::nullopt, QStringLiteral("v")});

  // Without a refresh token the link is refused and nothing is stored.
  service.setReply(QStringLiteral("POST /oauth2/token"), {200, R"({"access_token":"at-1","scope":"files.read"})", 0});
  EXPECT_EQ(
      flowFailure([&] {
        blockingWait(wiring.completeAuthorization(QUrl(testing::kRedirect + QStringLiteral("?state=st-1&code=c"))));
      }),
      QStringLiteral("OAuthFlowException(invalidTokenResponse): Token response violates the current link "
                     "contract."));
  // The exchange itself worked and did deliver an access token. The store stays empty because the
  // check comes before the write.
  EXPECT_TRUE(store->values().isEmpty());

  service.setReply(QStringLiteral("POST /oauth2/token"),
                   {200, R"({"access_token":"at-2","refresh_token":"rt-2","sub":"dbid:9","scope":"files.read"})", 0});
  // sub supplies the account id, so the connection is dropbox/dbid:9. The colon is kept as it is,
  // both in the result and in the storage keys.
  const LinkedIdentityResult result =
      blockingWait(wiring.completeAuthorization(QUrl(testing::kRedirect + QStringLiteral("?state=st-2&code=c"))));
  EXPECT_EQ(result.toString(), QStringLiteral("LinkedIdentityResult(dropbox/dbid:9)"));
  EXPECT_EQ(store->values().value(QStringLiteral("oauth.grant.dropbox/dbid:9.access_token")), QStringLiteral("at-2"));
  // The index is a JSON array, even with a single connection.
  EXPECT_EQ(store->values().value(OAuthTokenGrantStore::kIndexKey), QStringLiteral(R"(["dropbox/dbid:9"])"));
}

// The scopes are given out of alphabetical order, while the stored text is expected to be sorted;
// a QSet has no order of its own to rely on.
OAuthTokenGrant grant(const char* connection, const char* provider, DateTime expires) {
  return {QString::fromUtf8(connection), QString::fromUtf8(provider), QStringLiteral("at"), QStringLiteral("rt"),
          expires,                       true,                        scopes({"b.write", "a.read"}), 1};
}

// Two connections with seven entries each, plus the index, make 15. Google Drive is written first
// but dropbox/u-1 leads the index, so the index is sorted and does not follow the order of
// writing.
TEST(ConnectorGrantStore, WritesSevenEntriesPerConnectionAndASortedIndex) {
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  OAuthTokenGrantStore grants(store);
  // The blanks around the connection id must not end up in the keys or in the index.
  blockingWait(grants.write(grant(" google_drive/u-2 ", "google_drive", DateTime::utcFromFields(2027, 1, 2, 3, 4, 5))));
  // 6 milliseconds and 7 microseconds are stored as .006007; a time on the full second is stored
  // with three digits, .000.
  OAuthTokenGrant withoutRefresh = grant("dropbox/u-1", "dropbox", DateTime::utcFromFields(2027, 1, 2, 3, 4, 5, 6, 7));
  // The entry is still written, with an empty value, so the number of entries per connection stays
  // at seven. supports_refresh is a field of its own and remains true without a token.
  withoutRefresh.refreshToken.clear();
  blockingWait(grants.write(withoutRefresh));

  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  // The whole map is compared, so an extra or misspelt key fails as well as an absent one.
  EXPECT_EQ(store->values(), (QHash<QString, QString>{
                                 {s("oauth.grant.google_drive/u-2.provider_id"), s("google_drive")},
                                 {s("oauth.grant.google_drive/u-2.access_token"), s("at")},
                                 {s("oauth.grant.google_drive/u-2.refresh_token"), s("rt")},
                                 {s("oauth.grant.google_drive/u-2.expires_at"), s("2027-01-02T03:04:05.000Z")},
                                 {s("oauth.grant.google_drive/u-2.supports_refresh"), s("true")},
                                 {s("oauth.grant.google_drive/u-2.scopes"), s("a.read b.write")},
                                 {s("oauth.grant.google_drive/u-2.generation"), s("1")},
                                 {s("oauth.grant.dropbox/u-1.provider_id"), s("dropbox")},
                                 {s("oauth.grant.dropbox/u-1.access_token"), s("at")},
                                 {s("oauth.grant.dropbox/u-1.refresh_token"), s("")},
                                 {s("oauth.grant.dropbox/u-1.expires_at"), s("2027-01-02T03:04:05.006007Z")},
                                 {s("oauth.grant.dropbox/u-1.supports_refresh"), s("true")},
                                 {s("oauth.grant.dropbox/u-1.scopes"), s("a.read b.write")},
                                 {s("oauth.grant.dropbox/u-1.generation"), s("1")},
                                 {s("oauth.grant.index"), s(R"(["dropbox/u-1","google_drive/u-2"])")},
                             }));

  // The same connection again overwrites its entries; the index stays.
  OAuthTokenGrant again = grant("dropbox/u-1", "dropbox", DateTime::utcFromFields(2027, 2, 1));
  // Still 15 entries afterwards: the token is replaced in place and dropbox/u-1 does not appear in
  // the index a second time.
  again.accessToken = QStringLiteral("at-new");
  blockingWait(grants.write(again));
  EXPECT_EQ(store->values().value(s("oauth.grant.dropbox/u-1.access_token")), s("at-new"));
  EXPECT_EQ(store->values().value(s("oauth.grant.index")), s(R"(["dropbox/u-1","google_drive/u-2"])"));
  EXPECT_EQ(store->values().size(), 15);
}

TEST(ConnectorGrantStore, ConnectedProvidersComeFromTheIndexedConnections) {
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  {
    testing::RecordingCredentialStore store;
    // The deleter does nothing because the store lives on the stack. It is declared before this
    // pointer and so outlives it, and its `reads` can still be examined after the call.
    auto shared = std::shared_ptr<CredentialStore>(&store, [](CredentialStore*) {});
    EXPECT_TRUE(blockingWait(OAuthTokenGrantStore(shared).connectedProviderIds()).isEmpty());
    // With no index there are no connections to look up, so a fresh install costs one read of the
    // credential store.
    EXPECT_EQ(store.reads, QStringList{s("oauth.grant.index")}) << "nothing but the index is read";
  }
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  // A space-separated index with a doubled and a trailing space; the empty pieces these produce
  // must not become connection ids.
  blockingWait(store->write(s("oauth.grant.index"), s("google_drive/a  google_drive/b dropbox/c  ghost/d ")));
  blockingWait(store->write(s("oauth.grant.google_drive/a.provider_id"), s("google_drive")));
  blockingWait(store->write(s("oauth.grant.google_drive/b.provider_id"), s("google_drive")));
  blockingWait(store->write(s("oauth.grant.dropbox/c.provider_id"), s("dropbox")));
  // A connection whose provider id is empty is still listed by connectionIds() but adds nothing to
  // connectedProviderIds().
  blockingWait(store->write(s("oauth.grant.ghost/d.provider_id"), s("")));
  OAuthTokenGrantStore grants(store);
  EXPECT_EQ(blockingWait(grants.connectionIds()),
            (QStringList{s("google_drive/a"), s("google_drive/b"), s("dropbox/c"), s("ghost/d")}));
  // Two Google Drive accounts count as one provider, since the result is a set.
  EXPECT_EQ(blockingWait(grants.connectedProviderIds()), (QSet<QString>{s("google_drive"), s("dropbox")}));

  // Through the provider; a failing store reads as no connections.
  ProviderContainer container({credentialStoreProvider.overrideWithValue(store)});
  EXPECT_EQ(blockingWait(container.future(accountConnectedProvidersProvider)),
            (QSet<QString>{s("google_drive"), s("dropbox")}));
  auto failing = std::make_shared<testing::InMemoryCredentialStore>();
  // The index read is the first thing asked of this store, so it is the call that fails. The
  // future must then complete with an empty set instead of passing the error on.
  failing->failNext(s("vault locked"));
  ProviderContainer broken({credentialStoreProvider.overrideWithValue(failing)});
  EXPECT_TRUE(blockingWait(broken.future(accountConnectedProvidersProvider)).isEmpty());
}

// Joined by spaces, google_drive/Ana Lima would come back as two connections, google_drive/Ana and
// Lima. The JSON array keeps it whole.
TEST(ConnectorGrantStore, AccountIdsWithSpacesKeepTheirConnection) {
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  OAuthTokenGrantStore grants(store);
  blockingWait(grants.write(grant("google_drive/Ana Lima", "google_drive", DateTime::utcFromFields(2027, 1, 2))));
  EXPECT_EQ(store->values().value(s("oauth.grant.index")), s(R"(["google_drive/Ana Lima"])"));
  EXPECT_EQ(blockingWait(grants.connectionIds()), QStringList{s("google_drive/Ana Lima")});
  EXPECT_EQ(blockingWait(grants.connectedProviderIds()), QSet<QString>{s("google_drive")});

  // An index an earlier version wrote space-joined is read as before and
  // turned into the array by the next new connection.
  const struct {
    // Only text that parses as a JSON array is read as one. A lone opening bracket or a quoted
    // JSON string is split at spaces like the old form, quotes and brackets included. Within an
    // array, empty strings, values that are not strings and repeated ids are skipped. An empty
    // array means no connections, not one connection called [].
    const char* stored;
    QStringList ids;
  } cases[] = {
      {"dropbox/u-1  box/u-2 ", {s("dropbox/u-1"), s("box/u-2")}},
      {"[dropbox/u-1", {s("[dropbox/u-1")}},
      {R"("dropbox/u-1")", {s(R"("dropbox/u-1")")}},
      {R"(["dropbox/u 1","",7,"dropbox/u 1","Ana Lima ✓"])", {s("dropbox/u 1"), s("Ana Lima ✓")}},
      {"[]", {}},
  };
  for (const auto& c : cases) {
    blockingWait(store->write(s("oauth.grant.index"), s(c.stored)));
    EXPECT_EQ(blockingWait(grants.connectionIds()), c.ids) << c.stored;
  }
  blockingWait(store->write(s("oauth.grant.index"), s("dropbox/u-1 box/u-2")));
  // The entries of this connection are still in the store from the first write, but the index was
  // overwritten since. The index alone decides whether a connection is new, so it is added again,
  // and both old ids are carried over and sorted with it.
  blockingWait(grants.write(grant("google_drive/Ana Lima", "google_drive", DateTime::utcFromFields(2027, 1, 2))));
  EXPECT_EQ(store->values().value(s("oauth.grant.index")), s(R"(["box/u-2","dropbox/u-1","google_drive/Ana Lima"])"));
}

// The text is meant to be fit for logs: connection, generation and expiry are printed, while a
// fixed mark stands in for each token. Anyone adding a field to toString() must keep the tokens
// out.
TEST(ConnectorGrantStore, AGrantsTextNeverShowsItsTokens) {
  const OAuthTokenGrant g = grant("dropbox/u-1", "dropbox", DateTime::utcFromFields(2027, 1, 2, 3, 4, 5));
  EXPECT_EQ(g.toString(), QStringLiteral("OAuthTokenGrant(dropbox/u-1, generation: 1, expires: "
                                         "2027-01-02T03:04:05.000Z, access: [REDACTED], refresh: [REDACTED])"));
}

}  // namespace
}  // namespace zelk
