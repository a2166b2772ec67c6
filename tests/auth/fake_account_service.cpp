/*
 * Runs a real HTTP server on a loopback port with its own accept thread, so code under test goes
 * through an actual network round trip. Requests that reach the handler are recorded, then
 * answered from a table that tests fill in, with an optional delay or a generated body. One mutex
 * guards the table, the record and the stop flag, since server threads and the test's thread both
 * use them. The constructor returns once the server is running, and stopping wakes delayed replies
 * before it joins the thread.
 */
#include "fake_account_service.h"

#include "core/auth/pkce.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

namespace zelk::testing {

// `port` is written before the accept thread starts and not changed afterwards, so it is read
// without the mutex. `replies`, `received`, `challenge` and `stopping` need it.
struct FakeAccountService::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  QMap<QString, CannedReply> replies;
  QList<ReceivedRequest> received;
  QString challenge;
  // A slow reply's wait, which a stop cuts short.
  std::condition_variable stopped;
  bool stopping = false;

  void handle(const httplib::Request& request, httplib::Response& response) {
    ReceivedRequest record;
    record.method = QString::fromStdString(request.method);
    record.path = QString::fromStdString(request.path);
    for (const auto& [name, value] : request.headers) {
      record.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    }
    record.body = QByteArray::fromStdString(request.body);
    // The answer is copied into this local, so the mutex is free again before the delay and the
    // response are handled.
    CannedReply reply{404, QByteArrayLiteral("{\"ok\":false}"), 0};
    {
      const std::lock_guard lock(mutex);
      received.append(record);
      const QString key = record.method + QLatin1Char(' ') + record.path;
      if (replies.contains(key)) reply = replies.value(key);
      // A matching verifier leaves the reply chosen above in place, so the exchange still needs
      // its own canned reply to succeed.
      if (record.path == QLatin1String("/api/auth/exchange") && !challenge.isEmpty()) {
        const QByteArray marker = QByteArrayLiteral("\"code_verifier\":\"");
        const qsizetype at = record.body.indexOf(marker);
        // This is a text search, not a JSON parse, so the body must have no space around the
        // colon. In {"code_verifier":"abc"} the 17-byte marker is at 1, the value starts at 18 and
        // its closing quote is at 21, which gives length 3.
        const QByteArray verifier =
            at < 0 ? QByteArray() : record.body.mid(at + marker.size(), record.body.indexOf('"', at + marker.size()) -
                                                                           at - marker.size());
        if (pkceChallengeFor(QString::fromLatin1(verifier)) != challenge) {
          reply = CannedReply{400, QByteArrayLiteral("{\"ok\":false,\"error\":\"invalid_grant\"}"), 0};
        }
      }
    }
    if (reply.delayMs > 0) {
      // The wait lets go of the mutex, so other requests are still served meanwhile. The predicate
      // also catches a stop that was flagged before the wait began.
      std::unique_lock lock(mutex);
      stopped.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
    }
    response.status = reply.status;
    if (reply.streamedBytes > 0) {
      stream(response, static_cast<std::size_t>(reply.streamedBytes), reply.declaresLength, reply.compressed);
    } else {
      response.set_content(reply.body.toStdString(), "application/json");
    }
  }

  static void stream(httplib::Response& response, std::size_t total, bool declaresLength, bool compressed) {
    // The providers run after `handle` has returned, so the lambdas share ownership of this
    // buffer.
    const auto piece = std::make_shared<std::string>(64 * 1024, ' ');
    // cpp-httplib gzips JSON for clients that accept it, never other types.
    const char* type = compressed ? "application/json" : "application/octet-stream";
    const auto write = [piece, total](std::size_t offset, httplib::DataSink& sink) {
      // The last piece is cut to fit: a total of 100000 goes out as 65536 and then 34464 bytes.
      const std::size_t size = std::min(piece->size(), total - offset);
      return sink.write(piece->data(), size);
    };
    if (declaresLength) {
      response.set_content_provider(total, type,
                                    [write](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      return write(offset, sink);
                                    });
    } else {
      response.set_chunked_content_provider(type, [write, total](std::size_t offset,
                                                                               httplib::DataSink& sink) {
        // A chunked body has no declared length, so `done` has to send the end mark.
        if (offset >= total) {
          sink.done();
          return true;
        }
        return write(offset, sink);
      });
    }
  }
};

FakeAccountService::FakeAccountService() : m_impl(std::make_unique<Impl>()) {
  Impl* impl = m_impl.get();
  const auto handler = [impl](const httplib::Request& request, httplib::Response& response) {
    impl->handle(request, response);
  };
  impl->server.Get(".*", handler);
  impl->server.Post(".*", handler);
  // Each reply closes its connection ("Connection: close"): a stop waits for
  // the server's threads, and one holding an idle kept-alive connection
  // gives it up only after five seconds.
  impl->server.set_keep_alive_max_count(1);
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  // A stop that comes before the accept loop runs would be lost, and the
  // join would wait for ever.
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeAccountService::~FakeAccountService() { stop(); }

void FakeAccountService::stop() {
  if (!m_impl->thread.joinable()) return;
  {
    const std::lock_guard lock(m_impl->mutex);
    // Set under the mutex, so a handler between checking the flag and going to sleep can't miss
    // the notification.
    m_impl->stopping = true;
  }
  m_impl->stopped.notify_all();
  m_impl->server.stop();
  m_impl->thread.join();
}

int FakeAccountService::port() const { return m_impl->port; }

QString FakeAccountService::baseUri() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port); }

void FakeAccountService::setReply(const QString& endpoint, CannedReply reply) {
  const std::lock_guard lock(m_impl->mutex);
  m_impl->replies.insert(endpoint, reply);
}

void FakeAccountService::expectChallenge(const QString& challenge) {
  const std::lock_guard lock(m_impl->mutex);
  m_impl->challenge = challenge;
}

QList<ReceivedRequest> FakeAccountService::received() const {
  const std::lock_guard lock(m_impl->mutex);
  return m_impl->received;
}

QList<ReceivedRequest> FakeAccountService::received(const QString& path) const {
  QList<ReceivedRequest> matching;
  // The other overload takes the lock and returns a copy. Locking here as well would deadlock,
  // because the mutex is not recursive.
  for (const ReceivedRequest& request : received()) {
    if (request.path == path) matching.append(request);
  }
  return matching;
}

}  // namespace zelk::testing
