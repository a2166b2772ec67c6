/*
 * Builds generateContent and listing requests, sends them and turns the JSON replies into results.
 * `generate`, `generateContent` and `listModels` all go through `send`, which joins the URL, runs
 * the transport check, adds the key in the header the auth style calls for and awaits the
 * exchange. `generate` reduces the reply to one text through `candidateText`, while
 * `generateContent` hands the whole reply object back. A missing or null list of candidates or
 * models reads as no result, but one of another JSON type throws.
 */
#include "features/ai/data/http_gemini_client.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// The first part's text of the first candidate; empty where the reply has none.
QString candidateText(const Json& reply) {
  // Uses `find` rather than `[]`, which is undefined on a const Json for a missing key. A reply of
  // {"candidates":[{"content":{"parts":[{"text":"Hi"}]}}]} gives "Hi"; later candidates and parts
  // are ignored.
  const auto candidates = reply.find("candidates");
  if (candidates == reply.end() || candidates->is_null()) return {};
  if (!candidates->is_array()) throwJsonTypeError(QStringLiteral("\"candidates\""), QStringLiteral("a list"));
  if (candidates->empty()) return {};
  const Json& first = candidates->front();
  if (first.is_null()) return {};
  if (!first.is_object()) throwJsonTypeError(QStringLiteral("the first candidate"), QStringLiteral("an object"));
  const auto content = first.find("content");
  if (content == first.end() || content->is_null()) return {};
  if (!content->is_object()) throwJsonTypeError(QStringLiteral("\"content\""), QStringLiteral("an object"));
  const auto parts = content->find("parts");
  // Laxer than the levels above: a "parts" that is not a list gives an empty text instead of
  // throwing.
  if (parts == content->end() || !parts->is_array() || parts->empty()) return {};
  const Json& part = parts->front();
  if (!part.is_object()) throwJsonTypeError(QStringLiteral("the first part"), QStringLiteral("an object"));
  const auto text = part.find("text");
  if (text == part.end() || text->is_null()) return {};
  if (!text->is_string()) throwJsonTypeError(QStringLiteral("\"text\""), QStringLiteral("a string"));
  return toQString(text->get<std::string>());
}

}  // namespace

HttpGeminiClient::HttpGeminiClient(GeminiAuthStyle authStyle, QString baseUrl, std::optional<QString> model,
                                   std::shared_ptr<AccountHttpClient> http, TimerSource& timers,
                                   ProviderTimeLimits limits)
    : m_authStyle(authStyle), m_baseUrl(std::move(baseUrl)), m_model(std::move(model)), m_http(std::move(http)),
      m_timers(&timers), m_limits(limits) {}

// The arguments come by value because the coroutine frame must own them while the exchange is
// suspended.
QCoro::Task<Json> HttpGeminiClient::send(QString apiKey, QByteArray method, QString path, QByteArray body,
                                         std::shared_ptr<ProviderCall> call, std::chrono::milliseconds limit) {
  const QUrl url = joinProviderUrl(m_baseUrl, path);
  // Stays ahead of the header code, so a URL refused here by an exception ends the call before the
  // key is put in a request.
  requireCredentialTransport(url, QStringLiteral("Gemini"));
  HttpRequest request{method, url, {}, body};
  if (m_authStyle == GeminiAuthStyle::bearer) {
    request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + apiKey.toUtf8()});
  } else {
    request.headers.append({QByteArrayLiteral("x-goog-api-key"), apiKey.toUtf8()});
  }
  // The GET used for the listing has no body and so carries no content type.
  if (method == "POST") request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
  co_return co_await exchangeProviderJson(std::move(call), m_http, std::move(request), QStringLiteral("Gemini"), limit,
                                          *m_timers);
}

QCoro::Task<AiGenerationResult> HttpGeminiClient::generate(QString apiKey, AiGenerationRequest request,
                                                           std::shared_ptr<ProviderCall> call) {
  // The request's model wins, then the one given to the constructor, then the default.
  const QString model = request.model.value_or(m_model.value_or(AiProviderDefaults::geminiModel));
  Json part = Json::object();
  part["text"] = toStd(request.prompt);
  Json content = Json::object();
  content["parts"] = Json::array({part});
  Json body = Json::object();
  body["contents"] = Json::array({content});
  const Json reply = co_await send(std::move(apiKey), QByteArrayLiteral("POST"),
                                   QStringLiteral("/models/") + model + QStringLiteral(":generateContent"),
                                   QByteArray::fromStdString(toCompactJson(body)), std::move(call), m_limits.request);
  AiGenerationResult result;
  // One output is added even when the reply held no text, so callers get an empty string rather
  // than an empty list.
  result.outputs.push_back(
      {AiOutputType::text, candidateText(reply), std::nullopt, std::nullopt, QStringLiteral("text/plain")});
  co_return result;
}

Json HttpGeminiClient::generateContentBody(Json contents, std::optional<Json> declarations,
                                           const QString& systemInstruction) {
  Json body = Json::object();
  body["contents"] = std::move(contents);
  if (!systemInstruction.isEmpty()) {
    Json part = Json::object();
    part["text"] = toStd(systemInstruction);
    Json instruction = Json::object();
    instruction["parts"] = Json::array({part});
    body["systemInstruction"] = std::move(instruction);
  }
  // `empty()` is true for a JSON null as well as for [] and {}, so none of these produces a
  // "tools" member.
  if (declarations && !declarations->empty()) {
    Json tool = Json::object();
    tool["functionDeclarations"] = std::move(*declarations);
    body["tools"] = Json::array({tool});
  }
  return body;
}

QCoro::Task<Json> HttpGeminiClient::generateContent(QString apiKey, Json contents, std::optional<Json> declarations,
                                                    QString systemInstruction, std::shared_ptr<ProviderCall> call) {
  // No request object reaches this method, so only the constructor's model or the default can
  // apply.
  const QString model = m_model.value_or(AiProviderDefaults::geminiModel);
  const Json body = generateContentBody(std::move(contents), std::move(declarations), systemInstruction);
  co_return co_await send(std::move(apiKey), QByteArrayLiteral("POST"),
                          QStringLiteral("/models/") + model + QStringLiteral(":generateContent"),
                          QByteArray::fromStdString(toCompactJson(body)), std::move(call), m_limits.request);
}

QCoro::Task<std::vector<AiModelInfo>> HttpGeminiClient::listModels(QString apiKey) {
  // Passes no call, so a caller has no handle to cancel a listing; it runs under the listing limit
  // instead of the request limit.
  const Json reply = co_await send(std::move(apiKey), QByteArrayLiteral("GET"), QStringLiteral("/models"), QByteArray(),
                                   nullptr, m_limits.listing);
  std::vector<AiModelInfo> models;
  const auto listed = reply.find("models");
  if (listed == reply.end() || listed->is_null()) co_return models;
  if (!listed->is_array()) throwJsonTypeError(QStringLiteral("\"models\""), QStringLiteral("a list"));
  for (const Json& element : *listed) {
    if (!element.is_object()) continue;
    // Both members are checked although only "name" is used below: one entry with a number as
    // "displayName" fails the whole listing. Missing and null values pass.
    for (const char* member : {"name", "displayName"}) {
      const auto value = element.find(member);
      if (value != element.end() && !value->is_null() && !value->is_string()) {
        throwJsonTypeError(QStringLiteral("\"%1\"").arg(QLatin1String(member)), QStringLiteral("a string"));
      }
    }
    const auto name = element.find("name");
    QString id = name != element.end() && name->is_string() ? toQString(name->get<std::string>()) : QString();
    // "models/" is 7 characters, so "models/abc" becomes "abc". The request paths above add
    // "/models/" themselves, and an id kept whole would give "/models/models/abc" when used as a
    // model.
    if (id.startsWith(QLatin1String("models/"))) id = id.mid(7);
    models.push_back({id});
  }
  co_return models;
}

}  // namespace zelk
