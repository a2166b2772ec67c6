#pragma once
// A stand-in HTTP peer on 127.0.0.1 at an ephemeral port: replies scripted by
// "METHOD /path", replies held until the test releases them, and a record
// of every request received. Unscripted endpoints answer 404.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace zelk::testing {

struct FakeHttpRequest {
  QString method;
  QString path;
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
};

class FakeHttpServer {
 public:
  FakeHttpServer();
  ~FakeHttpServer();

  int port() const;
  QString baseUri() const;
  QString url(const QString& path) const { return baseUri() + path; }

  void setReply(const QString& endpoint, FakeHttpReply reply);
  // Lets the held replies of the endpoint go.
  void release(const QString& endpoint);
  // How many requests of the endpoint wait in a held reply.
  int heldCount(const QString& endpoint) const;

  QList<FakeHttpRequest> received() const;
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk::testing
