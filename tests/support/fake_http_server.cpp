#include "support/fake_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelk::testing {

struct FakeHttpServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::condition_variable released;
  bool stopping = false;
  QMap<QString, FakeHttpReply> replies;
  QMap<QString, int> releases;
  QMap<QString, int> holding;
  QList<FakeHttpRequest> received;

  void handle(const httplib::Request& request, httplib::Response& response) {
    FakeHttpRequest record;
    record.method = QString::fromStdString(request.method);
    record.path = QString::fromStdString(request.path);
    for (const auto& [name, value] : request.headers) {
      record.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    }
    record.body = QByteArray::fromStdString(request.body);
    const QString key = record.method + QLatin1Char(' ') + record.path;
    FakeHttpReply reply{404, QByteArrayLiteral("not found"), QByteArrayLiteral("text/plain")};
    {
      std::unique_lock lock(mutex);
      received.append(record);
      if (replies.contains(key)) reply = replies.value(key);
      if (reply.held) {
        ++holding[key];
        released.wait(lock, [this, &key] { return stopping || releases.value(key) > 0; });
        --holding[key];
        if (releases.value(key) > 0) --releases[key];
      }
    }
    response.status = reply.status;
    if (reply.streamedBytes > 0) {
      const auto piece = std::make_shared<std::string>(64 * 1024, 'x');
      const auto total = static_cast<std::size_t>(reply.streamedBytes);
      response.set_content_provider(total, reply.contentType.toStdString(),
                                    [piece, total](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      return sink.write(piece->data(), std::min(piece->size(), total - offset));
                                    });
    } else {
      response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    }
  }
};

FakeHttpServer::FakeHttpServer() : m_impl(std::make_unique<Impl>()) {
  Impl* impl = m_impl.get();
  const auto handler = [impl](const httplib::Request& request, httplib::Response& response) {
    impl->handle(request, response);
  };
  impl->server.Get(".*", handler);
  impl->server.Post(".*", handler);
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  // A stop that comes before the accept loop runs would be lost.
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer() { stop(); }

void FakeHttpServer::stop() {
  if (!m_impl->thread.joinable()) return;
  {
    const std::lock_guard lock(m_impl->mutex);
    m_impl->stopping = true;
  }
  m_impl->released.notify_all();
  m_impl->server.stop();
  m_impl->thread.join();
}

int FakeHttpServer::port() const { return m_impl->port; }

QString FakeHttpServer::baseUri() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port); }

void FakeHttpServer::setReply(const QString& endpoint, FakeHttpReply reply) {
  const std::lock_guard lock(m_impl->mutex);
  m_impl->replies.insert(endpoint, reply);
}

void FakeHttpServer::release(const QString& endpoint) {
  {
    const std::lock_guard lock(m_impl->mutex);
    m_impl->releases[endpoint] += std::max(1, m_impl->holding.value(endpoint));
  }
  m_impl->released.notify_all();
}

int FakeHttpServer::heldCount(const QString& endpoint) const {
  const std::lock_guard lock(m_impl->mutex);
  return m_impl->holding.value(endpoint);
}

QList<FakeHttpRequest> FakeHttpServer::received() const {
  const std::lock_guard lock(m_impl->mutex);
  return m_impl->received;
}

}  // namespace zelk::testing
