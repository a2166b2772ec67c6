/*
 * Carries provider requests from sending to a parsed JSON object or a readable error.
 * exchangeProviderJson sends through ProviderCall::exchange, which races the send against a timer
 * and a cancel, then decodes the body and either parses it or turns it into an error detail. A
 * ProviderCall holds the cancelled flag together with handles to its current exchange and wait, so
 * cancel can end whichever is running. ProviderCalls maps request ids to these calls for the
 * providers' cancel methods.
 */
#include "features/ai/data/provider_http.h"

#include "core/async/completer.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/json/peer_json_budget.h"
#include "core/platform/timer_source.h"
#include "core/security/credential_transport.h"
#include "features/ai/domain/generation_job.h"

#include <QStringDecoder>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

constexpr qsizetype kMaxDetailLength = 240;

// The charset parameter of a Content-Type value, lower-cased; empty when none.
QByteArray charsetOf(const QByteArray& contentType) {
  const QList<QByteArray> parts = contentType.split(';');
  // Part 0 is the media type, so the search starts at 1. For example, text/plain; Charset="UTF-8"
  // gives utf-8: the name is compared without case and the quotes are dropped.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray parameter = parts[i].trimmed();
    const qsizetype equals = parameter.indexOf('=');
    if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") continue;
    QByteArray value = parameter.mid(equals + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    return value.toLower();
  }
  return {};
}

}  // namespace

QString providerErrorDetail(const QString& body) {
  const QString trimmed = body.trimmed();
  if (trimmed.isEmpty()) return {};
  // Stays the whole body text when that is not JSON or holds no message in either known place.
  QString detail = trimmed;
  Json parsed;
  try {
    const std::string text = toStd(trimmed);
    parsed = parseJson(std::string_view(text), peerJsonValueBudget(text.size()));
  } catch (const FormatException&) {
  }
  if (parsed.is_object()) {
    // A text at error.message wins over a top-level message. An error that is a plain string is
    // not read as a detail, so the top-level message is tried instead.
    const auto error = parsed.find("error");
    const auto message = parsed.find("message");
    if (error != parsed.end() && error->is_object() && error->contains("message") &&
        (*error)["message"].is_string()) {
      detail = toQString((*error)["message"].get<std::string>()).trimmed();
    } else if (message != parsed.end() && message->is_string()) {
      detail = toQString(message->get<std::string>()).trimmed();
    }
  }
  // Line breaks and runs of spaces become single spaces before the length is measured, so the
  // detail fits on one line of an error message.
  detail = detail.simplified();
  if (detail.size() > kMaxDetailLength) return detail.left(kMaxDetailLength) + QChar(0x2026);
  return detail;
}

QString decodeReplyText(const HttpResponse& response) {
  const QByteArray charset = charsetOf(response.contentType);
  if (!charset.isEmpty()) {
    QStringDecoder decoder(charset.constData());
    // A charset name that Qt does not know gives an invalid decoder, and the text is then read by
    // its media type as if no charset were named.
    if (decoder.isValid()) return decoder.decode(response.body);
  }
  const QByteArray mediaType = response.contentType.split(';').first().trimmed().toLower();
  if (mediaType == "application/json") return QString::fromUtf8(response.body);
  return QString::fromLatin1(response.body);
}

Json parseReplyObject(const HttpResponse& response) {
  // The parser reads UTF-8 bytes, so a reply in another charset is encoded again first, and the
  // budget is taken from the size of that new text.
  const QByteArray text = decodeReplyText(response).toUtf8();
  Json value = parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                         peerJsonValueBudget(static_cast<std::size_t>(text.size())));
  if (!value.is_object()) throwJsonTypeError(QStringLiteral("the reply"), QStringLiteral("an object"));
  return value;
}

void throwJsonTypeError(const QString& name, const QString& expected) {
  throw FormatException(QStringLiteral("Expected %1 to be %2.").arg(name, expected));
}

QString durationText(std::chrono::milliseconds duration) {
  // 90500 ms is 90500000 microseconds and 90 whole seconds, which gives 0:01:30.500000. Hours are
  // not padded and do not wrap into days.
  const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  const qint64 totalSeconds = micros / 1000000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(totalSeconds / 3600)
      .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
      .arg(micros % 1000000, 6, 10, QLatin1Char('0'));
}

QUrl joinProviderUrl(const QString& base, const QString& path) { return QUrl(base + path); }

void requireCredentialTransport(const QUrl& url, const QString& providerName) {
  if (!mayCarryCredentials(url)) {
    throw StateError(providerName + QStringLiteral(" credentials are only sent over https or to this computer."));
  }
}

Json variantToJson(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: return toStd(value.toString());
    case QMetaType::QVariantMap: {
      Json object = Json::object();
      const QVariantMap map = value.toMap();
      // Nested maps and lists are converted by recursion, so the depth of the result follows the
      // depth of the options.
      for (auto it = map.constBegin(); it != map.constEnd(); ++it) object[toStd(it.key())] = variantToJson(it.value());
      return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      Json list = Json::array();
      for (const QVariant& element : value.toList()) list.push_back(variantToJson(element));
      return list;
    }
    // Other types are sent as their text form; an invalid or null value among them becomes JSON
    // null.
    default: return value.isValid() && !value.isNull() ? Json(toStd(value.toString())) : Json(nullptr);
  }
}

void ProviderCall::cancel() {
  // Set before the abort and the wake, so code resumed by either already sees the call as
  // cancelled.
  m_cancelled = true;
  if (m_exchange) m_exchange->abort();
  if (m_wake) m_wake();
}

void ProviderCall::throwIfCancelled() const {
  if (m_cancelled) throw GenerationCancelledException(m_requestId);
}

QCoro::Task<void> ProviderCall::sleep(std::chrono::milliseconds duration, TimerSource& timers) {
  throwIfCancelled();
  Completer<void> woken;
  // Both the timer and a cancel may call this, and the check keeps the second one from completing
  // the wait again.
  const auto wake = [woken] {
    if (!woken.isCompleted()) woken.complete();
  };
  const TimerSource::TimerId timer = timers.startSingleShot(duration, wake);
  m_wake = wake;
  co_await woken.future();
  // The wait may have ended through a cancel with the timer still pending, so both the wake
  // function and the timer are withdrawn before the flag is checked.
  m_wake = nullptr;
  timers.cancel(timer);
  throwIfCancelled();
}

QCoro::Task<HttpResponse> ProviderCall::exchange(Exchange send, HttpRequest request, QString operation,
                                                 std::chrono::milliseconds limit, TimerSource& timers) {
  throwIfCancelled();
  auto handle = std::make_shared<HttpAbortHandle>();
  // Shared with the timer callback; it later tells an abort at the time limit from a failure of
  // the send itself.
  auto expired = std::make_shared<bool>(false);
  request.timeout = std::chrono::milliseconds(0);
  request.abortHandle = handle;
  const auto expire = [handle, expired] {
    *expired = true;
    handle->abort();
  };
  const TimerSource::TimerId timer = timers.startSingleShot(limit, expire);
  m_exchange = handle;
  // The failure is kept rather than handled in the catch block, so the timer and the abort handle
  // are released in the same way for success and failure.
  std::exception_ptr failure;
  HttpResponse response;
  try {
    response = co_await send(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  timers.cancel(timer);
  m_exchange.reset();
  if (failure) {
    // A cancel and the time limit abort through the same handle, so the flags decide what is
    // reported. Cancellation is checked first and wins when both happened; a failure with neither
    // is passed on unchanged.
    throwIfCancelled();
    if (*expired) throw TimeoutException(operation + QStringLiteral(" exceeded ") + durationText(limit) + QLatin1Char('.'));
    std::rethrow_exception(failure);
  }
  // A reply that still arrived after a cancel is dropped here.
  throwIfCancelled();
  co_return response;
}

std::shared_ptr<ProviderCall> ProviderCalls::begin(const QString& requestId) {
  auto call = std::make_shared<ProviderCall>(requestId);
  // A second call with the same id replaces the first in the table, and find then returns the
  // newer one.
  m_calls.insert(requestId, call);
  return call;
}

void ProviderCalls::end(const std::shared_ptr<ProviderCall>& call) {
  const auto found = m_calls.constFind(call->requestId());
  // Compares the call itself as well as its id, so an older call that ends late does not remove a
  // newer one registered under the same id.
  if (found != m_calls.constEnd() && *found == call) m_calls.remove(call->requestId());
}

std::shared_ptr<ProviderCall> ProviderCalls::find(const QString& requestId) const {
  return m_calls.value(requestId);
}

QCoro::Task<Json> exchangeProviderJson(std::shared_ptr<ProviderCall> call, std::shared_ptr<AccountHttpClient> http,
                                       HttpRequest request, QString providerName, std::chrono::milliseconds limit,
                                       TimerSource& timers) {
  // A caller without a call still gets the time limit, but holds nothing it could cancel.
  if (!call) call = std::make_shared<ProviderCall>();
  const ProviderCall::Exchange exchange = [http](HttpRequest sent) { return http->send(std::move(sent)); };
  const HttpResponse response = co_await call->exchange(exchange, std::move(request),
                                                        providerName + QStringLiteral(" request"), limit, timers);
  if (response.status < 200 || response.status > 299) {
    // Read as text rather than through parseReplyObject, because an error body need not be JSON
    // and must not hide the HTTP status.
    const QString detail = providerErrorDetail(decodeReplyText(response));
    throw StateError(providerName + QStringLiteral(" request failed with HTTP %1").arg(response.status) +
                     (detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail));
  }
  co_return parseReplyObject(response);
}

}  // namespace zelk
