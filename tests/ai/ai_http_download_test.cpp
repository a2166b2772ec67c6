// The shared HTTP client's streamed download and its abort handle, against
// the loopback fake.
#include "core/async/launch.h"
#include "core/auth/account_http_client.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fake_http_server.h"
#include "support/peak_heap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

constexpr qint64 kNoCap = qint64(1) << 40;

QCoro::Task<void> downloadInto(QtAccountHttpClient& client, HttpRequest request, QString target,
                               std::shared_ptr<std::exception_ptr> error, std::shared_ptr<bool> done) {
  try {
    co_await client.download(std::move(request), std::move(target), 1024);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}

TEST(AiHttpDownloadTest, StreamsA2xxBodyIntoTheFileLeavesItAloneOtherwiseAndStopsOnAbort) {
  testing::FakeHttpServer server;
  server.setReply(QStringLiteral("GET /big"), {200, {}, "image/png", 3 * 1024 * 1024 + 17});
  server.setReply(QStringLiteral("GET /held"), {200, QByteArrayLiteral("late"), "text/plain", 0, true});
  QTemporaryDir folder;
  const QString target = folder.path() + QStringLiteral("/out.bin");
  QtAccountHttpClient client;
  const auto get = [&](const QString& path) {
    return HttpRequest{QByteArrayLiteral("GET"), QUrl(server.url(path)), {}, {}, std::chrono::milliseconds(0)};
  };

  const HttpResponse ok = blockingWait(client.download(get(QStringLiteral("/big")), target, kNoCap));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(QFile(target).size(), 3 * 1024 * 1024 + 17);

  const HttpResponse missing = blockingWait(client.download(get(QStringLiteral("/none")), target, kNoCap));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(QFile(target).size(), 3 * 1024 * 1024 + 17);

  HttpRequest held = get(QStringLiteral("/held"));
  held.abortHandle = std::make_shared<HttpAbortHandle>();
  auto error = std::make_shared<std::exception_ptr>();
  auto done = std::make_shared<bool>(false);
  async::launch(downloadInto(client, held, folder.path() + QStringLiteral("/held.bin"), error, done));
  ASSERT_TRUE(testing::waitUntil([&] { return server.heldCount(QStringLiteral("GET /held")) == 1; }));
  held.abortHandle->abort();
  ASSERT_TRUE(testing::waitUntil([&] { return *done; }));
  server.release(QStringLiteral("GET /held"));
  ASSERT_TRUE(*error);
  EXPECT_THROW(std::rethrow_exception(*error), HttpAbortedException);
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/held.bin")));
}

// An address from a provider's reply reaches only its own origin and only
// as far as the cap; nothing of a refused download is kept.
TEST(AiHttpDownloadTest, ARedirectElsewhereOrABodyPastTheCapIsRefusedAndLeavesNoFile) {
  constexpr qint64 kCap = 300'000;
  testing::FakeHttpServer provider;
  testing::FakeHttpServer elsewhere;
  elsewhere.setReply(QStringLiteral("GET /private/data"), {200, {}, "application/octet-stream", kCap / 2});
  const auto redirect = [](const QString& to) {
    testing::FakeHttpReply reply{302, {}, "text/plain"};
    reply.location = to.toUtf8();
    return reply;
  };
  const auto streamed = [](qint64 bytes, bool chunked) {
    testing::FakeHttpReply reply{200, {}, "image/png", bytes};
    reply.chunked = chunked;
    return reply;
  };
  provider.setReply(QStringLiteral("GET /away"), redirect(elsewhere.url(QStringLiteral("/private/data"))));
  provider.setReply(QStringLiteral("GET /moved"), redirect(QStringLiteral("/at-cap")));
  provider.setReply(QStringLiteral("GET /at-cap"), streamed(kCap, false));
  provider.setReply(QStringLiteral("GET /at-cap-chunked"), streamed(kCap, true));
  provider.setReply(QStringLiteral("GET /past-cap"), streamed(kCap + 1, false));
  provider.setReply(QStringLiteral("GET /past-cap-chunked"), streamed(kCap + 1, true));
  provider.setReply(QStringLiteral("GET /huge-chunked"), streamed(64 * kCap, true));

  enum class Ends { saved, redirectRefused, tooLarge };
  const struct {
    const char* path;
    Ends ends;
  } cases[] = {
      {"/away", Ends::redirectRefused},     {"/moved", Ends::saved},         {"/at-cap", Ends::saved},
      {"/at-cap-chunked", Ends::saved},     {"/past-cap", Ends::tooLarge},   {"/past-cap-chunked", Ends::tooLarge},
      {"/huge-chunked", Ends::tooLarge},
  };
  QtAccountHttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("output_1.png"));
    const HttpRequest request{QByteArrayLiteral("GET"), QUrl(provider.url(QString::fromLatin1(c.path))), {}, {},
                              std::chrono::milliseconds(0)};
    switch (c.ends) {
      case Ends::saved: {
        const HttpResponse response = blockingWait(client.download(request, target, kCap));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(QFileInfo(target).size(), kCap);
        break;
      }
      case Ends::redirectRefused:
        try {
          blockingWait(client.download(request, target, kCap));
          ADD_FAILURE() << "the redirect was followed";
        } catch (const HttpRedirectRefusedException& refused) {
          EXPECT_EQ(refused.message(),
                    QStringLiteral("The download was redirected to another host: ") + elsewhere.baseUri());
        }
        EXPECT_FALSE(QFileInfo::exists(target));
        break;
      case Ends::tooLarge:
        try {
          blockingWait(client.download(request, target, kCap));
          ADD_FAILURE() << "the body past the cap was kept";
        } catch (const HttpDownloadTooLargeException& tooLarge) {
          EXPECT_EQ(tooLarge.message(), QStringLiteral("The download is larger than 300000 bytes"));
        }
        EXPECT_FALSE(QFileInfo::exists(target));
        break;
    }
  }
  EXPECT_TRUE(elsewhere.received().isEmpty()) << "the other origin was asked";
}

// A body larger than any buffer, its length not declared, goes to its file
// as it arrives, also after a redirect on its own origin: the client holds
// a chunk or so of it at a time, however long it is.
TEST(AiHttpDownloadTest, ABodyWithoutALengthStreamsToItsFileAlsoAfterARedirect) {
  constexpr qint64 kBody = qint64(300) << 20;
  constexpr std::size_t kHeldAtMost = std::size_t(16) << 20;
  testing::FakeHttpServer provider;
  testing::FakeHttpReply moved{302, {}, "text/plain"};
  moved.location = QByteArrayLiteral("/moved-once");
  testing::FakeHttpReply movedAgain{307, {}, "text/plain"};
  movedAgain.location = provider.url(QStringLiteral("/body")).toUtf8();
  testing::FakeHttpReply body{200, {}, "image/png", kBody};
  body.chunked = true;
  provider.setReply(QStringLiteral("GET /moved"), moved);
  provider.setReply(QStringLiteral("GET /moved-once"), movedAgain);
  provider.setReply(QStringLiteral("GET /body"), body);
  QtAccountHttpClient client;
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("output_1.png"));
  const HttpRequest request{QByteArrayLiteral("GET"), QUrl(provider.url(QStringLiteral("/moved"))), {}, {},
                            std::chrono::milliseconds(0)};
  HttpResponse response;
  const std::optional<std::size_t> peak =
      testing::peakHeapGrowth([&] { response = blockingWait(client.download(request, target, kNoCap)); });
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(QFileInfo(target).size(), kBody);
  EXPECT_EQ(provider.received().size(), 3);
  if (!peak) GTEST_SKIP() << "the heap is counted only under the address sanitizer";
  EXPECT_LT(*peak, kHeldAtMost) << *peak / (1 << 20) << " MiB";
}

}  // namespace
}  // namespace zelk
