#include "core/auth/account_http_client.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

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
  if (request.timeout.count() > 0) timer.start(request.timeout);
  bool aborted = false;
  if (request.abortHandle) {
    request.abortHandle->setOnAbort([reply = QPointer<QNetworkReply>(reply), &aborted] {
      aborted = true;
      if (reply) reply->abort();
    });
  }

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
  if (request.abortHandle) request.abortHandle->setOnAbort({});

  if (aborted) throw HttpAbortedException(QStringLiteral("The request was aborted"));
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

QCoro::Task<HttpResponse> QtAccountHttpClient::download(HttpRequest request, QString targetFile) {
  QNetworkRequest networkRequest(request.url);
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::NoLessSafeRedirectPolicy);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  QNetworkReply* reply = m_impl->manager.sendCustomRequest(networkRequest, request.method);
  const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
    r->deleteLater();
  });
  // Bounds what the reply buffers before it is written out.
  reply->setReadBufferSize(1024 * 1024);

  bool timedOut = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  if (request.timeout.count() > 0) timer.start(request.timeout);
  bool aborted = false;
  if (request.abortHandle) {
    request.abortHandle->setOnAbort([reply = QPointer<QNetworkReply>(reply), &aborted] {
      aborted = true;
      if (reply) reply->abort();
    });
  }

  QFile file(targetFile);
  int writeError = 0;
  const auto succeeded = [reply] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
  };
  const auto drain = [reply, &file, &writeError, succeeded] {
    if (writeError != 0) return;
    if (!succeeded()) {
      reply->readAll();
      return;
    }
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      writeError = errno != 0 ? errno : EIO;
      reply->abort();
      return;
    }
    const QByteArray chunk = reply->readAll();
    if (file.write(chunk) != chunk.size()) {
      writeError = errno != 0 ? errno : EIO;
      reply->abort();
    }
  };
  QObject readWatch;
  QObject::connect(reply, &QNetworkReply::readyRead, &readWatch, drain);

  if (!reply->isFinished()) co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
  timer.stop();
  if (request.abortHandle) request.abortHandle->setOnAbort({});
  if (!aborted && !timedOut && reply->error() == QNetworkReply::NoError) drain();

  const auto discard = [&file, &targetFile] {
    if (!file.isOpen()) return;
    file.close();
    QFile::remove(targetFile);
  };
  if (writeError != 0) {
    discard();
    throw FileSystemException::fromErrno(writeError, QStringLiteral("write"), targetFile);
  }
  if (aborted) {
    discard();
    throw HttpAbortedException(QStringLiteral("The request was aborted"));
  }
  if (timedOut) {
    discard();
    throw HttpTimeoutException(QStringLiteral("The request took longer than its time-out"));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || (succeeded() && reply->error() != QNetworkReply::NoError)) {
    discard();
    throw HttpNetworkException(QStringLiteral("The request failed: ") + reply->errorString());
  }
  if (succeeded()) {
    // An empty body still gives a file.
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      throw FileSystemException::fromErrno(errno != 0 ? errno : EIO, QStringLiteral("open"), targetFile);
    }
    if (!file.flush() || ::fsync(file.handle()) != 0) {
      const int error = errno != 0 ? errno : EIO;
      discard();
      throw FileSystemException::fromErrno(error, QStringLiteral("flush"), targetFile);
    }
    file.close();
  }
  co_return HttpResponse{status.toInt(), QByteArray(), reply->rawHeader("Content-Type")};
}

}  // namespace zelk
