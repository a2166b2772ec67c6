/*
 * Sends text and image requests and model listings to an OpenAI-style API and reads the replies.
 * `generate` picks the body, the path and the reply reader from the request's target, and
 * `listModels` collects ids. Both go through `send`, which checks the transport, attaches the key
 * and awaits the JSON reply. The helpers at the top only read a finished reply and touch no client
 * state.
 */
#include "features/ai/data/http_open_ai_client.h"

#include "features/ai/data/ai_provider_settings.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Gives one output per object in "data", in reply order; entries that are not objects are skipped.
// An object without a "url" still yields an output, with `remoteUrl` left unset by this function,
// so the count can exceed the number of URLs.
std::vector<AiGeneratedOutput> imageOutputs(const Json& reply) {
  std::vector<AiGeneratedOutput> outputs;
  const auto data = reply.find("data");
  if (data == reply.end() || data->is_null()) return outputs;
  if (!data->is_array()) throwJsonTypeError(QStringLiteral("\"data\""), QStringLiteral("a list"));
  for (const Json& element : *data) {
    if (!element.is_object()) continue;
    AiGeneratedOutput output;
    output.type = AiOutputType::image;
    output.mimeType = QStringLiteral("image/png");
    const auto url = element.find("url");
    if (url != element.end() && !url->is_null()) {
      if (!url->is_string()) throwJsonTypeError(QStringLiteral("\"url\""), QStringLiteral("a string"));
      output.remoteUrl = toQString(url->get<std::string>());
    }
    outputs.push_back(std::move(output));
  }
  return outputs;
}

// Prefers a non-empty "output_text" and otherwise takes the first choice's message content. With
// "output_text" as "" and a first choice whose content is "Hi", the result is "Hi". Only a first
// choice that is neither null nor an object throws; other mismatches give an empty text.
QString replyText(const Json& reply) {
  const auto outputText = reply.find("output_text");
  if (outputText != reply.end() && outputText->is_string() && !outputText->get<std::string>().empty()) {
    return toQString(outputText->get<std::string>());
  }
  const auto choices = reply.find("choices");
  if (choices == reply.end() || !choices->is_array() || choices->empty()) return {};
  const Json& first = choices->front();
  if (first.is_null()) return {};
  if (!first.is_object()) throwJsonTypeError(QStringLiteral("the first choice"), QStringLiteral("an object"));
  const auto message = first.find("message");
  if (message == first.end() || !message->is_object()) return {};
  const auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return {};
  return toQString(content->get<std::string>());
}

}  // namespace

HttpOpenAiClient::HttpOpenAiClient(std::shared_ptr<AccountHttpClient> http, QString baseUrl,
                                   std::optional<QString> model, TimerSource& timers, ProviderTimeLimits limits)
    : m_http(std::move(http)), m_baseUrl(std::move(baseUrl)), m_model(std::move(model)), m_timers(&timers),
      m_limits(limits) {}

QCoro::Task<Json> HttpOpenAiClient::send(QString apiKey, QByteArray method, QString path, QByteArray body,
                                         std::shared_ptr<ProviderCall> call, std::chrono::milliseconds limit) {
  const QUrl url = joinProviderUrl(m_baseUrl, path);
  // Comes before the key is put in a header, so an exception here leaves nothing sent.
  requireCredentialTransport(url, QStringLiteral("OpenAI"));
  HttpRequest request{method, url,
                      {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + apiKey.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}},
                      body};
  co_return co_await exchangeProviderJson(std::move(call), m_http, std::move(request), QStringLiteral("OpenAI"), limit,
                                          *m_timers);
}

QCoro::Task<AiGenerationResult> HttpOpenAiClient::generate(QString apiKey, AiGenerationRequest request,
                                                           std::shared_ptr<ProviderCall> call) {
  Json body = Json::object();
  // This one flag chooses the body, the path and the reader below, and the three must agree.
  // Targets other than image all take the text route.
  const bool image = request.target == PromptTarget::image;
  if (image) {
    // The constructor's model is not consulted here; it applies to text requests only, so a text
    // model set there cannot end up in an image request.
    body["model"] = toStd(request.model.value_or(AiProviderDefaults::openAiImageModel));
    body["prompt"] = toStd(request.prompt);
    // A "count" of 3 is sent as "n": 3, and without the option one image is asked for. The value
    // is converted as given, with no range check here.
    body["n"] = request.options.contains(QStringLiteral("count"))
                    ? variantToJson(request.options.value(QStringLiteral("count")))
                    : Json(1);
    // Left out when the option is absent, so the server's own default size applies.
    if (request.options.contains(QStringLiteral("size"))) {
      body["size"] = variantToJson(request.options.value(QStringLiteral("size")));
    }
  } else {
    body["model"] = toStd(request.model.value_or(m_model.value_or(AiProviderDefaults::openAiTextModel)));
    body["input"] = toStd(request.prompt);
    body["stream"] = false;
  }
  const QString path = image ? QStringLiteral("/images/generations") : QStringLiteral("/responses");
  const Json reply = co_await send(std::move(apiKey), QByteArrayLiteral("POST"), path,
                                   QByteArray::fromStdString(toCompactJson(body)), std::move(call), m_limits.request);
  AiGenerationResult result;
  if (image) {
    result.outputs = imageOutputs(reply);
  } else {
    // Text requests yield exactly one output, possibly with an empty text, whereas an image reply
    // without data yields none.
    result.outputs.push_back({AiOutputType::text, replyText(reply), std::nullopt, std::nullopt,
                              QStringLiteral("text/plain")});
  }
  co_return result;
}

QCoro::Task<std::vector<AiModelInfo>> HttpOpenAiClient::listModels(QString apiKey) {
  // Passes no call, so a caller cannot cancel the listing; the listing limit bounds it.
  const Json reply = co_await send(std::move(apiKey), QByteArrayLiteral("GET"), QStringLiteral("/models"), QByteArray(),
                                   nullptr, m_limits.listing);
  std::vector<AiModelInfo> models;
  const auto data = reply.find("data");
  if (data == reply.end() || data->is_null()) co_return models;
  if (!data->is_array()) throwJsonTypeError(QStringLiteral("\"data\""), QStringLiteral("a list"));
  for (const Json& element : *data) {
    if (!element.is_object()) continue;
    const auto id = element.find("id");
    // Stricter than the line above: an entry that is not an object is skipped, but an object
    // without a string "id" fails the whole listing.
    if (id == element.end() || !id->is_string()) throwJsonTypeError(QStringLiteral("\"id\""), QStringLiteral("a string"));
    models.push_back({toQString(id->get<std::string>())});
  }
  co_return models;
}

}  // namespace zelk
