/*
 * Holds the HTTP client to its limit on reply size, first directly and then through a whole
 * sign-in. The fake service streams bodies of a chosen length, with or without a declared length
 * or compression, and outcome() reduces each transfer to a size or an error name. The sign-in test
 * then shows that the same failure reaches the caller as an ordinary network error and leaves no
 * token behind.
 */
#include "auth_test_support.h"
#include "core/auth/account_http_client.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::blockingWait;
using testing::CannedReply;

// What a GET of the fake service's reply ends in: the body's size, or the
// failure's type name.
QString outcome(QtAccountHttpClient& client, const testing::FakeAccountService& service) {
  HttpRequest request;
  request.method = "GET";
  request.url = QUrl(service.baseUri() + QStringLiteral("/api/account/me"));
  // Far beyond what the transfers need: a failure here is the size, not time.
  request.timeout = 120s;
  try {
    // The wait rethrows what the task failed with, so success and failure both end up as one
    // comparable string.
    return QString::number(blockingWait(client.send(std::move(request))).body.size());
  } catch (const ZelkException& error) {
    return error.typeName();
  }
}

TEST(AccountHttpClient, ARepliesBodyBeyondTheCapIsAbortedAndFails) {
  constexpr qint64 kCap = AccountHttpClient::kMaxReplyBytes;
  const QString tooLarge = QStringLiteral("HttpReplyTooLargeException");
  // The cap is inclusive: kMaxReplyBytes passes and one byte more fails. The gzip row shows that
  // unpacked bytes count, since its compressed form is small.
  const struct {
    const char* label;
    qint64 bytes;
    bool declaresLength;
    bool compressed;
    QString expected;
  } cases[] = {
      {"declared too large", 64 * 1024 * 1024, true, false, tooLarge},
      {"streamed too large", 64 * 1024 * 1024, false, false, tooLarge},
      {"one byte over, streamed", kCap + 1, false, false, tooLarge},
      {"a small gzip that unpacks too large", 64 * 1024 * 1024, false, true, tooLarge},
      {"at the cap, declared", kCap, true, false, QString::number(kCap)},
      {"at the cap, streamed", kCap, false, false, QString::number(kCap)},
  };
  testing::FakeAccountService service;
  // One client serves all rows, so the last two also show that it still works after aborted
  // transfers.
  QtAccountHttpClient client;
  for (const auto& c : cases) {
    CannedReply reply;
    reply.streamedBytes = c.bytes;
    reply.declaresLength = c.declaresLength;
    reply.compressed = c.compressed;
    service.setReply(QStringLiteral("GET /api/account/me"), reply);
    EXPECT_EQ(outcome(client, service), c.expected) << c.label;
  }
}

TEST(AccountHttpClient, AnOversizedExchangeReplyFailsTheSignInAsANetworkError) {
  testing::AccountServiceRig rig;
  CannedReply endless;
  endless.streamedBytes = 64 * 1024 * 1024;
  endless.declaresLength = false;
  rig.service.setReply(QStringLiteral("POST /api/auth/exchange"), endless);
  // The task is kept, not awaited, because it can't finish before the browser callback is
  // delivered below.
  QCoro::Task<AuthSession> signIn = rig.provider->signInWithProvider(QStringLiteral("github"));
  ASSERT_EQ(rig.browser->launched.size(), 1);
  EXPECT_TRUE(rig.deliver("code=c&state=" + rig.lastState()));
  EXPECT_EQ(testing::failureCode([&] { blockingWait(std::move(signIn)); }), QStringLiteral("network_error"));
  // The exchange failed before a token could be stored.
  EXPECT_FALSE(rig.token().has_value());
}

}  // namespace
}  // namespace zelk
