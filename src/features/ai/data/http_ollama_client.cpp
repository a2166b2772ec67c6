/*
 * Posts one prompt to an Ollama server and returns its answer as a single text output. The caller
 * supplies the endpoint and no credential is attached. The exchange runs through a `ProviderCall`,
 * which carries the time limit and lets the holder of that call cancel it.
 */
#include "features/ai/data/http_ollama_client.h"

#include "features/ai/data/ai_provider_settings.h"

#include <nlohmann/json.hpp>

namespace zelk {

HttpOllamaClient::HttpOllamaClient(std::shared_ptr<AccountHttpClient> http, TimerSource& timers,
                                   ProviderTimeLimits limits)
    : m_http(std::move(http)), m_timers(&timers), m_limits(limits) {}

QCoro::Task<AiGenerationResult> HttpOllamaClient::generate(QString endpoint, AiGenerationRequest request,
                                                           std::shared_ptr<ProviderCall> call) {
  Json body = Json::object();
  body["model"] = toStd(request.model.value_or(AiProviderDefaults::ollamaModel));
  body["prompt"] = toStd(request.prompt);
  // Ollama streams a series of JSON objects by default; the parsing below expects the body to be
  // one object.
  body["stream"] = false;
  HttpRequest sent{QByteArrayLiteral("POST"), joinProviderUrl(endpoint, QStringLiteral("/api/generate")),
                   {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}},
                   QByteArray::fromStdString(toCompactJson(body))};
  // The exchange is a member of the call, so a caller who passes none still needs one here.
  if (!call) call = std::make_shared<ProviderCall>();
  // The lambda holds its own shared pointer instead of `this`, so the transport lives as long as
  // the lambda does.
  const std::shared_ptr<AccountHttpClient> http = m_http;
  const ProviderCall::Exchange exchange = [http](HttpRequest request) { return http->send(std::move(request)); };
  const HttpResponse response = co_await call->exchange(exchange, std::move(sent), QStringLiteral("Ollama request"),
                                                        m_limits.request, *m_timers);
  // The error body is not read.
  if (response.status < 200 || response.status > 299) {
    throw StateError(QStringLiteral("Ollama request failed with HTTP %1.").arg(response.status));
  }
  const Json reply = parseReplyObject(response);
  QString text;
  // A missing or null "response" leaves the text empty, and the result still has one output.
  const auto answer = reply.find("response");
  if (answer != reply.end() && !answer->is_null()) {
    if (!answer->is_string()) throwJsonTypeError(QStringLiteral("\"response\""), QStringLiteral("a string"));
    text = toQString(answer->get<std::string>());
  }
  AiGenerationResult result;
  result.outputs.push_back({AiOutputType::text, text, std::nullopt, std::nullopt, QStringLiteral("text/plain")});
  co_return result;
}

}  // namespace zelk
