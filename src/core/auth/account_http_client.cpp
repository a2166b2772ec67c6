#include "core/auth/account_http_client.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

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
  if (!reply->isFinished()) co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
  timer.stop();

  if (timedOut) throw HttpTimeoutException(QStringLiteral("The request took longer than its time-out"));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    throw HttpNetworkException(QStringLiteral("The request failed: ") + reply->errorString());
  }
  co_return HttpResponse{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

}  // namespace zelk
