#pragma once
// The one way the sign-in subsystem talks HTTP. Failures of the transfer are
// typed so that callers can tell a time-out from everything else; any status
// the service answers with is a reply, not a failure.
#include "core/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <qcoro/qcorotask.h>

namespace zelk {

ZELK_DECLARE_EXCEPTION(HttpTimeoutException, ZelkException)
ZELK_DECLARE_EXCEPTION(HttpNetworkException, ZelkException)
// The reply's body grew beyond AccountHttpClient::kMaxReplyBytes.
ZELK_DECLARE_EXCEPTION(HttpReplyTooLargeException, HttpNetworkException)

struct HttpRequest {
  QByteArray method;
  QUrl url;
  // Sent in this order.
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  std::chrono::milliseconds timeout{20000};
};

struct HttpResponse {
  int status = 0;
  QByteArray body;
  // The reply's Content-Type header; empty when none was sent.
  QByteArray contentType{};
};

class AccountHttpClient {
 public:
  // The service answers in small JSON bodies; anything far larger is not
  // one of its replies and is not read into memory.
  static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

  virtual ~AccountHttpClient() = default;
  // Throws HttpTimeoutException when the whole exchange takes longer than
  // the request's time-out, HttpReplyTooLargeException (an
  // HttpNetworkException) as soon as the body is known to exceed
  // kMaxReplyBytes, HttpNetworkException for any other failure.
  virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// Over Qt Network; one instance serves the whole run.
class QtAccountHttpClient final : public AccountHttpClient {
 public:
  QtAccountHttpClient();
  ~QtAccountHttpClient() override;
  QCoro::Task<HttpResponse> send(HttpRequest request) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk
