// The shared HTTP client's streamed download and its abort handle, against
// the loopback fake.
#include "core/async/launch.h"
#include "core/auth/account_http_client.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fake_http_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

QCoro::Task<void> downloadInto(QtAccountHttpClient& client, HttpRequest request, QString target,
                               std::shared_ptr<std::exception_ptr> error, std::shared_ptr<bool> done) {
  try {
    co_await client.download(std::move(request), std::move(target));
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

  const HttpResponse ok = blockingWait(client.download(get(QStringLiteral("/big")), target));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(QFile(target).size(), 3 * 1024 * 1024 + 17);

  const HttpResponse missing = blockingWait(client.download(get(QStringLiteral("/none")), target));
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

}  // namespace
}  // namespace zelk
