#include "features/ai/data/http_comfy_ui_client.h"

#include "core/auth/account_http_client.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/platform/timer_source.h"
#include "features/ai/data/ai_provider_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

#include <chrono>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

constexpr qint64 kSeedModulus = 2147483647;

QString stripTrailingSlashes(QString endpoint) {
  while (endpoint.endsWith(QLatin1Char('/'))) endpoint.chop(1);
  return endpoint;
}

void requireSuccess(const HttpResponse& response, const QString& operation) {
  if (response.status < 200 || response.status > 299) {
    throw StateError(QStringLiteral("ComfyUI %1 failed with HTTP %2.").arg(operation).arg(response.status));
  }
}

std::optional<qint64> integerOption(const QVariantMap& options, const QString& name) {
  const QVariant value = options.value(name);
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    default: return std::nullopt;
  }
}

std::optional<double> numberOption(const QVariantMap& options, const QString& name) {
  const QVariant value = options.value(name);
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    default: return std::nullopt;
  }
}

Json link(const char* node, int output) { return Json::array({node, output}); }

Json node(const char* classType, Json inputs) {
  Json value = Json::object();
  value["class_type"] = classType;
  value["inputs"] = std::move(inputs);
  return value;
}

QString textMember(const Json& object, const char* name, const QString& fallback) {
  const auto value = object.find(name);
  if (value == object.end() || value->is_null()) return fallback;
  if (!value->is_string()) throwJsonTypeError(QStringLiteral("\"%1\"").arg(QLatin1String(name)), QStringLiteral("a string"));
  return toQString(value->get<std::string>());
}

// Whether `promptId` is among the entries of one queue list ([number, id, …]).
bool queueHolds(const Json& reply, const char* list, const std::string& promptId) {
  const auto entries = reply.find(list);
  if (entries == reply.end() || !entries->is_array()) return false;
  for (const Json& entry : *entries) {
    if (entry.is_array() && entry.size() >= 2 && entry[1].is_string() && entry[1].get<std::string>() == promptId) {
      return true;
    }
  }
  return false;
}

}  // namespace

HttpComfyUiClient::HttpComfyUiClient(std::shared_ptr<QtAccountHttpClient> http, QString outputFolder,
                                     TimerSource& timers, ComfyUiTiming timing, ProviderTimeLimits limits)
    : m_http(std::move(http)), m_outputFolder(std::move(outputFolder)), m_timers(&timers), m_timing(timing),
      m_limits(limits) {}

Json HttpComfyUiClient::defaultImageWorkflow(const AiGenerationRequest& request) {
  const QVariantMap& options = request.options;
  const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const qint64 seed = integerOption(options, QStringLiteral("seed")).value_or(now % kSeedModulus);

  Json checkpoint = Json::object();
  checkpoint["ckpt_name"] = toStd(request.model.value_or(AiProviderDefaults::comfyUiCheckpoint));
  Json positive = Json::object();
  positive["text"] = toStd(request.prompt);
  positive["clip"] = link("1", 1);
  Json negative = Json::object();
  negative["text"] = toStd(request.negativePrompt.value_or(QString()));
  negative["clip"] = link("1", 1);
  Json latent = Json::object();
  latent["width"] = integerOption(options, QStringLiteral("width")).value_or(1024);
  latent["height"] = integerOption(options, QStringLiteral("height")).value_or(1024);
  latent["batch_size"] = 1;
  Json sampler = Json::object();
  sampler["seed"] = seed;
  sampler["steps"] = integerOption(options, QStringLiteral("steps")).value_or(20);
  sampler["cfg"] = numberOption(options, QStringLiteral("cfg")).value_or(7.0);
  sampler["sampler_name"] = "euler";
  sampler["scheduler"] = "normal";
  sampler["denoise"] = 1.0;
  sampler["model"] = link("1", 0);
  sampler["positive"] = link("2", 0);
  sampler["negative"] = link("3", 0);
  sampler["latent_image"] = link("4", 0);
  Json decode = Json::object();
  decode["samples"] = link("5", 0);
  decode["vae"] = link("1", 2);
  Json save = Json::object();
  save["filename_prefix"] = "ZelkTalvenor";
  save["images"] = link("6", 0);

  Json workflow = Json::object();
  workflow["1"] = node("CheckpointLoaderSimple", std::move(checkpoint));
  workflow["2"] = node("CLIPTextEncode", std::move(positive));
  workflow["3"] = node("CLIPTextEncode", std::move(negative));
  workflow["4"] = node("EmptyLatentImage", std::move(latent));
  workflow["5"] = node("KSampler", std::move(sampler));
  workflow["6"] = node("VAEDecode", std::move(decode));
  workflow["7"] = node("SaveImage", std::move(save));
  return workflow;
}

QString HttpComfyUiClient::extensionFor(const QString& serverFileName) {
  static const QRegularExpression kPlainSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
  const qsizetype dot = serverFileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QStringLiteral("png");
  const QString suffix = serverFileName.mid(dot + 1);
  // The server's name could carry "/" or "..": only a plain suffix is taken.
  if (!kPlainSuffix.match(suffix).hasMatch()) return QStringLiteral("png");
  return suffix.toLower();
}

QString HttpComfyUiClient::mimeTypeFor(const QString& extension) {
  if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
  if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
  return QStringLiteral("image/png");
}

void HttpComfyUiClient::preparePrivateFolder(const QString& folder) {
  const QFileInfo existing(folder);
  if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
    throw StateError(QStringLiteral("The ComfyUI download folder is not a folder of its own."));
  }
  if (!QDir().mkpath(folder)) throw StateError(QStringLiteral("The ComfyUI download folder cannot be created."));
  if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    throw StateError(QStringLiteral("The ComfyUI download folder cannot be made private."));
  }
}

QCoro::Task<HttpResponse> HttpComfyUiClient::exchange(std::shared_ptr<ProviderCall> call, QByteArray method, QUrl url,
                                                      QByteArray body, QString operation) {
  HttpRequest request{method, url, {}, body};
  if (method == "POST") request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
  const std::shared_ptr<QtAccountHttpClient> http = m_http;
  const ProviderCall::Exchange send = [http](HttpRequest sent) { return http->send(std::move(sent)); };
  co_return co_await call->exchange(send, std::move(request), QStringLiteral("ComfyUI ") + operation,
                                    m_limits.request, *m_timers);
}

QCoro::Task<AiGenerationResult> HttpComfyUiClient::generate(QString endpoint, AiGenerationRequest request,
                                                            std::shared_ptr<ProviderCall> call) {
  if (!call) call = std::make_shared<ProviderCall>(request.id);
  const QString baseUrl = stripTrailingSlashes(endpoint);
  const auto workflowOption = request.options.value(QStringLiteral("workflow"));
  Json body = Json::object();
  body["prompt"] = workflowOption.typeId() == QMetaType::QVariantMap ? variantToJson(workflowOption)
                                                                       : defaultImageWorkflow(request);
  const QString submission = QStringLiteral("prompt submission");
  const HttpResponse submitted =
      co_await exchange(call, QByteArrayLiteral("POST"), QUrl(baseUrl + QStringLiteral("/prompt")),
                        QByteArray::fromStdString(toCompactJson(body)), submission);
  requireSuccess(submitted, submission);
  const Json reply = parseReplyObject(submitted);
  const auto promptMember = reply.find("prompt_id");
  if (promptMember == reply.end() || !promptMember->is_string() || promptMember->get<std::string>().empty()) {
    throw StateError(QStringLiteral("ComfyUI response did not contain prompt_id."));
  }
  const QString promptId = toQString(promptMember->get<std::string>());
  call->serverId = promptId;

  const Json images = co_await waitForImages(baseUrl, promptId, call);
  preparePrivateFolder(m_outputFolder);
  AiGenerationResult result;
  result.outputs = co_await download(baseUrl, images, std::move(request), call);
  if (result.outputs.empty()) throw StateError(QStringLiteral("ComfyUI completed without image outputs."));
  co_return result;
}

QCoro::Task<Json> HttpComfyUiClient::waitForImages(QString baseUrl, QString promptId,
                                                   std::shared_ptr<ProviderCall> call) {
  // Tested before each poll only, so a slow poll may end after the limit.
  auto expired = std::make_shared<bool>(false);
  const auto expire = [expired] { *expired = true; };
  const TimerSource::TimerId deadline = m_timers->startSingleShot(m_timing.waitLimit, expire);
  struct CancelDeadline {
    TimerSource* timers;
    TimerSource::TimerId id;
    ~CancelDeadline() { timers->cancel(id); }
  } const cancelDeadline{m_timers, deadline};

  const QString polling = QStringLiteral("history polling");
  const std::string key = toStd(promptId);
  while (!*expired) {
    const HttpResponse response = co_await exchange(call, QByteArrayLiteral("GET"),
                                                    QUrl(baseUrl + QStringLiteral("/history/") + promptId), QByteArray(), polling);
    requireSuccess(response, polling);
    const Json history = parseReplyObject(response);
    const auto entry = history.find(key);
    if (entry != history.end() && entry->is_object()) {
      // An error on the server will never bring images.
      const auto status = entry->find("status");
      if (status != entry->end() && status->is_object() && status->contains("status_str") &&
          (*status)["status_str"] == "error") {
        throw StateError(QStringLiteral("ComfyUI generation %1 failed on the server.").arg(promptId));
      }
      Json images = Json::array();
      const auto outputs = entry->find("outputs");
      if (outputs != entry->end() && outputs->is_object()) {
        for (const auto& [nodeId, output] : outputs->items()) {
          if (!output.is_object()) continue;
          const auto list = output.find("images");
          if (list == output.end() || !list->is_array()) continue;
          for (const Json& image : *list) {
            if (image.is_object()) images.push_back(image);
          }
        }
      }
      if (!images.empty()) co_return images;
    }
    co_await call->sleep(m_timing.pollInterval, *m_timers);
  }
  throw TimeoutException(QStringLiteral("ComfyUI generation %1 exceeded %2.")
                             .arg(promptId, durationText(m_timing.waitLimit)));
}

QCoro::Task<std::vector<AiGeneratedOutput>> HttpComfyUiClient::download(QString baseUrl, Json images,
                                                                          AiGenerationRequest request,
                                                                          std::shared_ptr<ProviderCall> call) {
  std::vector<AiGeneratedOutput> outputs;
  const QString operation = QStringLiteral("image download");
  if (images.size() > kMaxGenerationOutputs) {
    throw StateError(QStringLiteral("ComfyUI reported %1 images; a job keeps at most %2.")
                         .arg(images.size())
                         .arg(kMaxGenerationOutputs));
  }
  std::exception_ptr failure;
  try {
    int position = 0;
    for (const Json& image : images) {
      ++position;
      const QString fileName = textMember(image, "filename", QString());
      if (fileName.isEmpty()) continue;
      QUrlQuery query;
      query.addQueryItem(QStringLiteral("filename"), fileName);
      query.addQueryItem(QStringLiteral("subfolder"), textMember(image, "subfolder", QString()));
      query.addQueryItem(QStringLiteral("type"), textMember(image, "type", QStringLiteral("output")));
      QUrl url(baseUrl + QStringLiteral("/view"));
      url.setQuery(query);
      const QString extension = extensionFor(fileName);
      const QString target = paths::resolveInside(
          m_outputFolder, QStringLiteral("%1_%2.%3").arg(request.id).arg(position).arg(extension));
      const std::shared_ptr<QtAccountHttpClient> http = m_http;
      const ProviderCall::Exchange fetch = [http, target](HttpRequest sent) {
        return http->download(std::move(sent), target, kMaxGenerationOutputBytes);
      };
      // Named, not built in the co_await expression: g++ 12 destroys such a
      // braced temporary twice, which freed the URL under the running reply.
      HttpRequest get{QByteArrayLiteral("GET"), url, {}, {}};
      const HttpResponse response = co_await call->exchange(
          fetch, std::move(get), QStringLiteral("ComfyUI ") + operation, m_limits.request, *m_timers);
      requireSuccess(response, operation);
      AiGeneratedOutput output;
      output.type = AiOutputType::image;
      output.localPath = target;
      output.mimeType = mimeTypeFor(extension);
      output.temporaryFile = true;
      outputs.push_back(std::move(output));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Nothing will copy them any more.
    for (const AiGeneratedOutput& written : outputs) fs::removeFileQuietly(*written.localPath);
    std::rethrow_exception(failure);
  }
  co_return outputs;
}

QCoro::Task<void> HttpComfyUiClient::stopPrompt(QString endpoint, QString promptId) {
  const QString baseUrl = stripTrailingSlashes(endpoint);
  const QString operation = QStringLiteral("cancellation");
  const auto call = std::make_shared<ProviderCall>();
  const HttpResponse queued =
      co_await exchange(call, QByteArrayLiteral("GET"), QUrl(baseUrl + QStringLiteral("/queue")), QByteArray(), operation);
  requireSuccess(queued, operation);
  const Json queue = parseReplyObject(queued);
  const std::string id = toStd(promptId);
  Json body = Json::object();
  QString path;
  // A bare interrupt would stop whatever the server runs, possibly another
  // job's prompt.
  if (queueHolds(queue, "queue_running", id)) {
    body["prompt_id"] = id;
    path = QStringLiteral("/interrupt");
  } else if (queueHolds(queue, "queue_pending", id)) {
    body["delete"] = Json::array({id});
    path = QStringLiteral("/queue");
  } else {
    co_return;
  }
  const HttpResponse stopped = co_await exchange(call, QByteArrayLiteral("POST"), QUrl(baseUrl + path),
                                                 QByteArray::fromStdString(toCompactJson(body)), operation);
  requireSuccess(stopped, operation);
}

}  // namespace zelk
