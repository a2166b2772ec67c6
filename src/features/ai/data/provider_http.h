#pragma once
// What the four provider HTTP clients share: addressing, reply decoding, the
// readable detail of an error reply, and requests that end at a time limit
// or when their generation is cancelled.
#include "core/auth/account_http_client.h"
#include "core/json/json.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

namespace zelk {

class TimerSource;

// No provider request waits for ever.
struct ProviderTimeLimits {
  std::chrono::milliseconds listing{std::chrono::seconds(30)};
  // Generation requests, and each ComfyUI poll, download and cancellation.
  std::chrono::milliseconds request{std::chrono::minutes(10)};
};

// A short readable detail of an error reply's text; possibly empty, never
// longer than 240 characters and "…".
QString providerErrorDetail(const QString& body);

// The reply's text by the charset its Content-Type names: JSON without one
// as UTF-8, any other type as Latin-1.
QString decodeReplyText(const HttpResponse& response);

// The reply's JSON object; a body that is not JSON throws FormatException
// with the reader's reason, other JSON a FormatException naming the type.
Json parseReplyObject(const HttpResponse& response);

// Throws FormatException saying what `name` should have been.
[[noreturn]] void throwJsonTypeError(const QString& name, const QString& expected);

// "0:05:00.000000": hours, minutes, seconds with six decimals.
QString durationText(std::chrono::milliseconds duration);

// The base followed directly by the path, as text.
QUrl joinProviderUrl(const QString& base, const QString& path);

// Throws StateError "<provider> credentials are only sent over https or to
// this computer." unless a key may travel to `url`.
void requireCredentialTransport(const QUrl& url, const QString& providerName);

// An option of a request as JSON (maps, lists, texts, numbers, booleans).
Json variantToJson(const QVariant& value);

// One provider call (a generation, a listing, a cancellation): its current
// HTTP exchange and wait, which a cancel ends at once.
class ProviderCall {
 public:
  explicit ProviderCall(QString requestId = {}) : m_requestId(std::move(requestId)) {}

  const QString& requestId() const { return m_requestId; }
  bool isCancelled() const { return m_cancelled; }
  // Aborts the running exchange and ends the running wait; later ones end
  // at once.
  void cancel();
  // Throws GenerationCancelledException for the request once cancelled.
  void throwIfCancelled() const;

  // A wait on `timers` that a cancel ends early (then throws as above).
  QCoro::Task<void> sleep(std::chrono::milliseconds duration, TimerSource& timers);

  // Sends through `send` within `limit`: at its end the exchange is aborted
  // and TimeoutException "<operation> exceeded <limit>." thrown; a cancel
  // throws GenerationCancelledException. The client's own limit is off.
  using Exchange = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
  QCoro::Task<HttpResponse> exchange(Exchange send, HttpRequest request, QString operation,
                                     std::chrono::milliseconds limit, TimerSource& timers);

  // What the provider learned about the call on its server (ComfyUI's
  // prompt id), for its cancel.
  QString serverId;

 private:
  QString m_requestId;
  bool m_cancelled = false;
  std::shared_ptr<HttpAbortHandle> m_exchange;
  std::function<void()> m_wake;
};

// One JSON request of a keyed provider ("OpenAI", "Gemini") through `http`
// on `call` (a new one when none) within `limit`. A reply outside 2xx
// throws StateError "<provider> request failed with HTTP <status>" with
// ": <detail>" or "."; otherwise the reply's JSON object.
QCoro::Task<Json> exchangeProviderJson(std::shared_ptr<ProviderCall> call, std::shared_ptr<AccountHttpClient> http,
                                       HttpRequest request, QString providerName, std::chrono::milliseconds limit,
                                       TimerSource& timers);

// The running calls of one provider by request id.
class ProviderCalls {
 public:
  // Registers a call for the request until the returned call is ended.
  std::shared_ptr<ProviderCall> begin(const QString& requestId);
  void end(const std::shared_ptr<ProviderCall>& call);
  std::shared_ptr<ProviderCall> find(const QString& requestId) const;

 private:
  QHash<QString, std::shared_ptr<ProviderCall>> m_calls;
};

// Ends a registered call when the generation leaves its scope.
class ProviderCallScope {
 public:
  ProviderCallScope(ProviderCalls& calls, const QString& requestId)
      : m_calls(&calls), m_call(calls.begin(requestId)) {}
  ~ProviderCallScope() { m_calls->end(m_call); }
  ProviderCallScope(const ProviderCallScope&) = delete;
  ProviderCallScope& operator=(const ProviderCallScope&) = delete;
  const std::shared_ptr<ProviderCall>& call() const { return m_call; }

 private:
  ProviderCalls* m_calls;
  std::shared_ptr<ProviderCall> m_call;
};

}  // namespace zelk
