#pragma once
// OpenAI over HTTP: responses for text, image generations for images, and
// the model listing. The key comes with each call.
#include "features/ai/data/provider_http.h"
#include "features/ai/domain/ai_generation_request.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class HttpOpenAiClient {
 public:
  HttpOpenAiClient(std::shared_ptr<AccountHttpClient> http, QString baseUrl, std::optional<QString> model,
                   TimerSource& timers, ProviderTimeLimits limits = {});

  // `call` ends the request when cancelled; none: a call of its own.
  QCoro::Task<AiGenerationResult> generate(QString apiKey, AiGenerationRequest request,
                                           std::shared_ptr<ProviderCall> call = nullptr);
  QCoro::Task<std::vector<AiModelInfo>> listModels(QString apiKey);

 private:
  QCoro::Task<Json> send(QString apiKey, QByteArray method, QString path, QByteArray body,
                         std::shared_ptr<ProviderCall> call, std::chrono::milliseconds limit);

  std::shared_ptr<AccountHttpClient> m_http;
  QString m_baseUrl;
  std::optional<QString> m_model;
  TimerSource* m_timers;
  ProviderTimeLimits m_limits;
};

}  // namespace zelk
