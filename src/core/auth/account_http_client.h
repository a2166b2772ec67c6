#pragma once
// The app's one HTTP client, used by sign-in and by the AI output store.
// Failures of the transfer are typed so that callers can tell a time-out
// from everything else; any status the peer answers with is a reply, not a
// failure.
#include "core/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

ZELK_DECLARE_EXCEPTION(HttpTimeoutException, ZelkException)
ZELK_DECLARE_EXCEPTION(HttpNetworkException, ZelkException)
// The reply's body grew beyond AccountHttpClient::kMaxReplyBytes.
ZELK_DECLARE_EXCEPTION(HttpReplyTooLargeException, HttpNetworkException)
// A download grew beyond the bytes its caller allows.
ZELK_DECLARE_EXCEPTION(HttpDownloadTooLargeException, HttpNetworkException)
// A download was redirected to another scheme, host or port.
ZELK_DECLARE_EXCEPTION(HttpRedirectRefusedException, HttpNetworkException)
// The caller stopped the request through its abort handle.
ZELK_DECLARE_EXCEPTION(HttpAbortedException, HttpNetworkException)

// Stops one request while it runs; an abort before the request starts stops
// it as soon as it does.
class HttpAbortHandle {
 public:
  void abort() {
    m_aborted = true;
    if (m_onAbort) m_onAbort();
  }
  bool isAborted() const { return m_aborted; }
  // Set by the client while the request runs.
  void setOnAbort(std::function<void()> onAbort) {
    m_onAbort = std::move(onAbort);
    if (m_aborted && m_onAbort) m_onAbort();
  }

 private:
  bool m_aborted = false;
  std::function<void()> m_onAbort;
};

struct HttpRequest {
  QByteArray method;
  QUrl url;
  // Sent in this order.
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Zero: no time limit.
  std::chrono::milliseconds timeout{20000};
  std::shared_ptr<HttpAbortHandle> abortHandle{};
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
  // Streams the body of a 2xx reply into `targetFile` (replaced) as it
  // arrives, without holding it in memory, and flushes it to the disk
  // before returning. A redirect is followed only within the request's own
  // scheme, host and port: an address from a provider's reply must not
  // reach other hosts (or the local network) through it. Any other status
  // leaves the file alone and is returned with an empty body. Throws
  // HttpRedirectRefusedException for a redirect elsewhere,
  // HttpDownloadTooLargeException (nothing is kept) once the body is known
  // to exceed `maxBytes`, FileSystemException when the file cannot be
  // written, and as `send` otherwise. With `root`, the file lies in that
  // tree (a project package) and is made as createFileInside makes it, never
  // through a link on its way.
  QCoro::Task<HttpResponse> download(HttpRequest request, QString targetFile, qint64 maxBytes, QString root = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk
