#include "core/auth/account_http_client.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>

namespace zelk {

struct QtAccountHttpClient::Impl {
  QNetworkAccessManager manager;
};

QtAccountHttpClient::QtAccountHttpClient() : m_impl(std::make_unique<Impl>()) {}

QtAccountHttpClient::~QtAccountHttpClient() = default;

QCoro::Task<HttpResponse> QtAccountHttpClient::send(HttpRequest request) {
  QNetworkRequest networkRequest(request.url);
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);

  auto* buffer = new QBuffer();
  buffer->setData(request.body);
  buffer->open(QIODevice::ReadOnly);
  QNetworkReply* reply = m_impl->manager.sendCustomRequest(networkRequest, request.method, buffer);
  buffer->setParent(reply);
  const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
    r->deleteLater();
  });

  bool timedOut = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  timer.start(request.timeout);

  // Stopped at the declared length or as the body arrives, before it is
  // all buffered. The connections end with this frame.
  bool tooLarge = false;
  QObject sizeWatch;
  const auto stopWhenTooLarge = [reply, &tooLarge](qint64 size) {
    if (tooLarge || size <= kMaxReplyBytes) return;
    tooLarge = true;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &sizeWatch, [reply, stopWhenTooLarge] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) stopWhenTooLarge(length.toLongLong());
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &sizeWatch,
                   [reply, stopWhenTooLarge](qint64 received, qint64) {
                     stopWhenTooLarge(std::max(received, reply->bytesAvailable()));
                   });
  QObject::connect(reply, &QNetworkReply::readyRead, &sizeWatch,
                   [reply, stopWhenTooLarge] { stopWhenTooLarge(reply->bytesAvailable()); });

  if (!reply->isFinished()) co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
  timer.stop();

  if (timedOut) throw HttpTimeoutException(QStringLiteral("The request took longer than its time-out"));
  if (tooLarge) {
    throw HttpReplyTooLargeException(QStringLiteral("The reply is larger than %1 bytes").arg(kMaxReplyBytes));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    throw HttpNetworkException(QStringLiteral("The request failed: ") + reply->errorString());
  }
  co_return HttpResponse{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

}  // namespace zelk
