/*
 * Runs a cpp-httplib server on its own thread and answers each GET or POST from state that the
 * test changes while it runs. A request is recorded, matched to a scripted reply or passed to the
 * fallback handler, perhaps parked until a release, and then written out as a fixed or streamed
 * body. One mutex guards the scripts, counters and record, since the test and the server's threads
 * both touch them. Stopping wakes the parked requests before the thread is joined.
 */
#include "support/fake_http_server.h"

#include <QDir>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelk::testing {

namespace {

int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// Whether the server's end of the connection from `remotePort` sees its peer
// gone. cpp-httplib does not hand its socket to a handler, so it is found
// among this process's descriptors.
bool peerClosed(int serverPort, int remotePort) {
  const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
  for (const QString& name : descriptors) {
    const int fd = name.toInt();
    struct stat info {};
    // A listed descriptor may have been closed since the directory was read, and many are not
    // sockets; both kinds are passed over.
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    // Both ports must match: the client's end of the same connection may live in this process too,
    // with the two ports swapped.
    if (portOf(local) != serverPort || portOf(peer) != remotePort) continue;
    pollfd watched{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    // The zero timeout makes this a snapshot. A connection with nothing to report is still open.
    if (::poll(&watched, 1, 0) <= 0) return false;
    if (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    char byte = 0;
    // Peeking leaves any waiting bytes for the server to read; a result of zero means the peer has
    // ended its stream.
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }
  // No descriptor carries this connection any more, which counts as closed.
  return true;
}

}  // namespace

struct FakeHttpServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::condition_variable released;
  bool stopping = false;
  QMap<QString, QList<FakeHttpReply>> replies;
  // Permits not yet used, by endpoint. A permit granted before its request arrives stays here
  // until a held request takes it.
  QMap<QString, int> releases;
  QMap<QString, int> holding;
  QMap<QString, int> closed;
  QList<FakeHttpRequest> received;
  Handler handler;

  void handle(const httplib::Request& request, httplib::Response& response) {
    FakeHttpRequest record;
    record.method = QString::fromStdString(request.method);
    record.path = QString::fromStdString(request.path);
    record.target = QString::fromStdString(request.target);
    for (const auto& [name, value] : request.headers) {
      record.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    }
    record.body = QByteArray::fromStdString(request.body);
    const QString key = record.method + QLatin1Char(' ') + record.path;
    FakeHttpReply reply{404, QByteArrayLiteral("not found"), QByteArrayLiteral("text/plain")};
    Handler fallback;
    bool scripted = false;
    {
      const std::lock_guard lock(mutex);
      received.append(record);
      if (auto found = replies.find(key); found != replies.end() && !found->isEmpty()) {
        // The last reply is copied rather than taken, so the list never runs empty. With replies A
        // and B, the first request takes A, and the second and all later ones get B.
        reply = found->size() > 1 ? found->takeFirst() : found->first();
        scripted = true;
      }
      fallback = handler;
    }
    // Outside the lock: a handler may call back into the server.
    if (!scripted && fallback) {
      if (std::optional<FakeHttpReply> answer = fallback(record)) reply = *answer;
    }
    if (reply.held) {
      std::unique_lock lock(mutex);
      ++holding[key];
      // The wait gives up the lock while it sleeps, so release and stop can get in. It ends every
      // 10 ms without a permit just to check whether the client has gone.
      while (!released.wait_for(lock, std::chrono::milliseconds(10),
                                [this, &key] { return stopping || releases.value(key) > 0; })) {
        if (peerClosed(port, request.remote_port)) {
          ++closed[key];
          break;
        }
      }
      --holding[key];
      // One permit lets one request go. A request that left because of a stop or a closed peer may
      // find none to take.
      if (releases.value(key) > 0) --releases[key];
    }
    response.status = reply.status;
    if (!reply.location.isEmpty()) response.set_header("Location", reply.location.toStdString());
    if (reply.streamedBytes > 0 && reply.chunked) {
      // The provider runs after this method has returned, so it shares ownership of the piece. For
      // 100000 bytes it sends 65536 at offset 0, then the remaining 34464 at offset 65536.
      const auto piece = std::make_shared<std::string>(64 * 1024, 'x');
      const auto total = static_cast<std::size_t>(reply.streamedBytes);
      response.set_chunked_content_provider(
          reply.contentType.toStdString(), [piece, total](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
              sink.done();
              return true;
            }
            return sink.write(piece->data(), std::min(piece->size(), total - offset));
          });
    } else if (reply.streamedBytes > 0) {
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
  // Binding comes before the thread starts, so the port is already known when the constructor
  // returns.
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  // A stop that comes before the accept loop runs would be lost.
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer() { stop(); }

void FakeHttpServer::stop() {
  // A second call finds the thread already joined and returns, so a test may stop the server
  // itself before the destructor does.
  if (!m_impl->thread.joinable()) return;
  {
    const std::lock_guard lock(m_impl->mutex);
    // Set before the server is stopped: a request parked in a held reply would otherwise keep its
    // worker busy and the join waiting.
    m_impl->stopping = true;
  }
  m_impl->released.notify_all();
  m_impl->server.stop();
  m_impl->thread.join();
}

int FakeHttpServer::port() const { return m_impl->port; }

QString FakeHttpServer::baseUri() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port); }

void FakeHttpServer::setReply(const QString& endpoint, FakeHttpReply reply) { setReplies(endpoint, {reply}); }

void FakeHttpServer::setReplies(const QString& endpoint, QList<FakeHttpReply> replies) {
  const std::lock_guard lock(m_impl->mutex);
  m_impl->replies.insert(endpoint, std::move(replies));
}

void FakeHttpServer::setHandler(Handler handler) {
  const std::lock_guard lock(m_impl->mutex);
  m_impl->handler = std::move(handler);
}

int FakeHttpServer::closedWhileHeld(const QString& endpoint) const {
  const std::lock_guard lock(m_impl->mutex);
  return m_impl->closed.value(endpoint);
}

void FakeHttpServer::release(const QString& endpoint) {
  {
    const std::lock_guard lock(m_impl->mutex);
    // Grants a permit to each request parked now, or a single one when none is. With three parked
    // it adds 3; with none it adds 1, which lets the next held request through at once.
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
