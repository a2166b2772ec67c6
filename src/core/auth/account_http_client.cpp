#include "core/auth/account_http_client.h"

#include "core/async/completer.h"
#include "core/async/worker.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"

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
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace zelk {

namespace {

constexpr qint64 kDownloadChunkBytes = 1024 * 1024;

// The file a download fills, created with the first chunk (an empty body
// still gives a file) and written only on workers, one call at a time.
class DownloadTarget {
 public:
  DownloadTarget(QString path, QString root) : m_path(std::move(path)), m_root(std::move(root)) {}
  ~DownloadTarget() {
    if (m_fd >= 0) ::close(m_fd);
  }

  void write(const QByteArray& chunk) {
    open();
    const char* data = chunk.constData();
    qint64 left = chunk.size();
    while (left > 0) {
      const ssize_t written = ::write(m_fd, data, static_cast<size_t>(left));
      if (written < 0) {
        if (errno == EINTR) continue;
        throw FileSystemException::fromErrno(errno, QStringLiteral("write"), m_path);
      }
      data += written;
      left -= written;
    }
  }

  void finish() {
    open();
    if (::fsync(m_fd) != 0) throw FileSystemException::fromErrno(errno, QStringLiteral("flush"), m_path);
    ::close(m_fd);
    m_fd = -1;
  }

  // Removes what a failed download wrote.
  void discard() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    if (m_root.isEmpty()) {
      fs::removeFileQuietly(m_path);
    } else {
      fs::removeFileInsideQuietly(m_root, m_path);
    }
  }

 private:
  void open() {
    if (m_fd >= 0) return;
    if (!m_root.isEmpty()) {
      m_fd = fs::createFileInside(m_root, m_path);
      return;
    }
    // The caller names a file of its own: a link in its place (left there,
    // or put there) would carry the download into whatever it points at.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (m_fd < 0 && errno == ELOOP) {
      throw FileSystemException(FileSystemErrorKind::AccessDenied,
                                QStringLiteral("Refused to follow a symbolic link in place of the download"), m_path,
                                QString());
    }
    if (m_fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("open"), m_path);
  }

  QString m_path;
  QString m_root;
  int m_fd = -1;
};

// Ends a reply at its time-out or when its caller aborts it, and remembers
// which of the two ended it. A redirect's next reply is ended by the same
// time-out and abort.
struct ReplyStops {
  ReplyStops(QNetworkReply* reply, const HttpRequest& request) : current(reply) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
      timedOut = true;
      if (current) current->abort();
    });
    if (request.timeout.count() > 0) timer.start(request.timeout);
    if (request.abortHandle) {
      request.abortHandle->setOnAbort([this] {
        aborted = true;
        if (current) current->abort();
      });
    }
  }
  ReplyStops(const ReplyStops&) = delete;
  ReplyStops& operator=(const ReplyStops&) = delete;

  void follow(QNetworkReply* reply) { current = reply; }

  QTimer timer;
  QPointer<QNetworkReply> current;
  bool timedOut = false;
  bool aborted = false;
};

// As many as Qt follows by itself.
constexpr int kMaxDownloadRedirects = 50;

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& from, const QUrl& to) {
  const auto defaultPort = [](const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; };
  return from.scheme() == to.scheme() && from.host() == to.host() && from.port(defaultPort(from)) == to.port(defaultPort(to));
}

}  // namespace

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

  ReplyStops stops(reply, request);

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
  stops.timer.stop();
  if (request.abortHandle) request.abortHandle->setOnAbort({});

  if (stops.aborted) throw HttpAbortedException(QStringLiteral("The request was aborted"));
  if (stops.timedOut) throw HttpTimeoutException(QStringLiteral("The request took longer than its time-out"));
  if (tooLarge) {
    throw HttpReplyTooLargeException(QStringLiteral("The reply is larger than %1 bytes").arg(kMaxReplyBytes));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    throw HttpNetworkException(QStringLiteral("The request failed: ") + reply->errorString());
  }
  co_return HttpResponse{status.toInt(), reply->readAll(), reply->rawHeader("Content-Type")};
}

QCoro::Task<HttpResponse> QtAccountHttpClient::download(HttpRequest request, QString targetFile, qint64 maxBytes,
                                                        QString root) {
  // Redirects are followed here, one reply per step: a reply that Qt
  // redirected itself held the whole body of its last step in memory,
  // whatever its read buffer size.
  QUrl url = request.url;
  QByteArray method = request.method;
  std::optional<ReplyStops> stops;
  // Chunks are written on a worker, one at a time (writes into a full page
  // cache block for long); meanwhile the reply holds at most one chunk.
  auto target = std::make_shared<DownloadTarget>(targetFile, root);
  for (int redirects = 0;; ++redirects) {
    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    QNetworkReply* reply = m_impl->manager.sendCustomRequest(networkRequest, method);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
      r->deleteLater();
    });
    // Bounds what the reply buffers while a chunk is being written.
    reply->setReadBufferSize(kDownloadChunkBytes);
    if (stops) {
      stops->follow(reply);
      if (stops->aborted || stops->timedOut) reply->abort();
    } else {
      stops.emplace(reply, request);
    }

    // Woken by new data and by the end of the reply; the connections end
    // with this step.
    std::optional<Completer<void>> wake;
    QObject replyWatch;
    const auto poke = [&wake] {
      if (wake && !wake->isCompleted()) wake->complete();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &replyWatch, poke);
    QObject::connect(reply, &QNetworkReply::finished, &replyWatch, poke);
    const auto succeeded = [reply] {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      return status >= 200 && status <= 299;
    };
    // Refused at the declared length, before anything is written, or as the
    // body arrives.
    bool tooLarge = false;
    const auto stopWhenTooLarge = [reply, maxBytes, &tooLarge](qint64 size) {
      if (tooLarge || size <= maxBytes) return;
      tooLarge = true;
      reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &replyWatch, [reply, succeeded, stopWhenTooLarge] {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if (succeeded() && length.isValid()) stopWhenTooLarge(length.toLongLong());
    });
    qint64 written = 0;

    std::exception_ptr writeError;
    while (!writeError) {
      const bool finished = reply->isFinished();
      if (reply->bytesAvailable() > 0) {
        if (!succeeded()) {
          reply->readAll();
          continue;
        }
        const QByteArray chunk = reply->readAll();
        written += chunk.size();
        stopWhenTooLarge(written);
        if (tooLarge) break;
        const auto write = [target, chunk] { target->write(chunk); };
        try {
          co_await async::runOnWorker(write);
        } catch (...) {
          writeError = std::current_exception();
          reply->abort();
        }
        continue;
      }
      if (finished) break;
      wake.emplace();
      co_await wake->future();
    }

    std::exception_ptr failure = writeError;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray location = reply->rawHeader("Location");
    const bool redirected = !failure && !tooLarge && !stops->aborted && !stops->timedOut && status.isValid() &&
                            isRedirect(status.toInt()) && !location.isEmpty();
    if (redirected) {
      const QUrl to = url.resolved(QUrl::fromEncoded(location));
      if (!sameOrigin(url, to)) {
        failure = std::make_exception_ptr(HttpRedirectRefusedException(
            QStringLiteral("The download was redirected to another host: %1")
                .arg(to.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                         .toString())));
      } else if (redirects >= kMaxDownloadRedirects) {
        failure = std::make_exception_ptr(
            HttpNetworkException(QStringLiteral("The download was redirected more than %1 times").arg(kMaxDownloadRedirects)));
      } else {
        url = to;
        // As browsers and Qt do: a 303, and a POST moved by a 301 or 302,
        // become a GET.
        if (status.toInt() == 303 || ((status.toInt() == 301 || status.toInt() == 302) && method == "POST")) {
          method = QByteArrayLiteral("GET");
        }
        continue;
      }
    }
    stops->timer.stop();
    if (request.abortHandle) request.abortHandle->setOnAbort({});

    if (!failure && tooLarge) {
      failure = std::make_exception_ptr(
          HttpDownloadTooLargeException(QStringLiteral("The download is larger than %1 bytes").arg(maxBytes)));
    } else if (!failure && stops->aborted) {
      failure = std::make_exception_ptr(HttpAbortedException(QStringLiteral("The request was aborted")));
    } else if (!failure && stops->timedOut) {
      failure = std::make_exception_ptr(HttpTimeoutException(QStringLiteral("The request took longer than its time-out")));
    } else if (!failure && (!status.isValid() || (succeeded() && reply->error() != QNetworkReply::NoError))) {
      failure = std::make_exception_ptr(HttpNetworkException(QStringLiteral("The request failed: ") + reply->errorString()));
    }
    if (failure) {
      target->discard();
      std::rethrow_exception(failure);
    }
    if (succeeded()) {
      // Flushing a big file to the disk takes long: not on the UI thread.
      const auto finish = [target] { target->finish(); };
      co_await async::runOnWorker(finish);
    }
    co_return HttpResponse{status.toInt(), QByteArray(), reply->rawHeader("Content-Type")};
  }
}

}  // namespace zelk
