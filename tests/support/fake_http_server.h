#pragma once
// A stand-in HTTP peer on 127.0.0.1 at an ephemeral port: replies scripted by
// "METHOD /path" (one reply, or a sequence whose last reply repeats), replies
// held until the test releases them, a handler for what no script names, and
// a record of every request received. Unscripted endpoints answer 404.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelk::testing {

struct FakeHttpRequest {
  QString method;
  QString path;
  // The path with its query, as sent.
  QString target;
  QMap<QString, QString> headers;  // names in lower case
  QByteArray body;
};

struct FakeHttpReply {
  int status = 200;
  QByteArray body;
  QByteArray contentType = QByteArrayLiteral("application/octet-stream");
  // When set, a body of this many bytes is streamed in 64 KiB pieces
  // instead of `body`, its length declared up front.
  qint64 streamedBytes = 0;
  // Held until release() of the endpoint.
  bool held = false;
  // Sent as the Location header, for a redirect.
  QByteArray location{};
  // A streamed body goes in chunks, its length not declared.
  bool chunked = false;
};

class FakeHttpServer {
 public:
  FakeHttpServer();
  ~FakeHttpServer();

  int port() const;
  QString baseUri() const;
  QString url(const QString& path) const { return baseUri() + path; }

  void setReply(const QString& endpoint, FakeHttpReply reply);
  // Answered in this order; the last reply answers every later request.
  void setReplies(const QString& endpoint, QList<FakeHttpReply> replies);
  // Asked, on the server's thread, for requests no script names; none: 404.
  using Handler = std::function<std::optional<FakeHttpReply>(const FakeHttpRequest&)>;
  void setHandler(Handler handler);
  // Lets the held replies of the endpoint go.
  void release(const QString& endpoint);
  // How many requests of the endpoint wait in a held reply.
  int heldCount(const QString& endpoint) const;
  // How many held requests of the endpoint saw their client close the
  // connection before the release.
  int closedWhileHeld(const QString& endpoint) const;

  QList<FakeHttpRequest> received() const;
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk::testing
