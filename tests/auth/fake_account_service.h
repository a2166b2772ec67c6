#pragma once
// A stand-in account service on 127.0.0.1: the endpoints the app calls, each
// answering as the test sets, and a record of every request received. The
// code exchange checks the PKCE verifier against the challenge the browser
// was sent.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

namespace zelk::testing {

struct ReceivedRequest {
  QString method;
  QString path;
  QMap<QString, QString> headers;  // names in lower case
  QByteArray body;
};

struct CannedReply {
  int status = 200;
  QByteArray body;
  int delayMs = 0;
  // When set, a body of this many bytes is streamed instead of `body`, with
  // its length declared up front or in chunks, until the client stops
  // reading; gzipped on the wire when `compressed` (and the client takes it).
  qint64 streamedBytes = 0;
  bool declaresLength = true;
  bool compressed = false;
};

class FakeAccountService {
 public:
  FakeAccountService();
  ~FakeAccountService();

  int port() const;
  QString baseUri() const;

  // Replies by "METHOD /path"; unset endpoints answer 404.
  void setReply(const QString& endpoint, CannedReply reply);
  // The challenge the exchange's verifier must hash to; a mismatch answers
  // 400 with "invalid_grant".
  void expectChallenge(const QString& challenge);

  QList<ReceivedRequest> received() const;
  QList<ReceivedRequest> received(const QString& path) const;

  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk::testing
