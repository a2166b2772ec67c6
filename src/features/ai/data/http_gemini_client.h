#pragma once
// Gemini over HTTP: generateContent for the provider's text and for the tool
// model's function calling, and the model listing. The key comes with each
// call.
#include "features/ai/data/ai_provider_settings.h"
#include "features/ai/data/provider_http.h"
#include "features/ai/domain/ai_generation_request.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class HttpGeminiClient {
 public:
  HttpGeminiClient(GeminiAuthStyle authStyle, QString baseUrl, std::optional<QString> model,
                   std::shared_ptr<AccountHttpClient> http, TimerSource& timers, ProviderTimeLimits limits = {});

  QCoro::Task<AiGenerationResult> generate(QString apiKey, AiGenerationRequest request,
                                           std::shared_ptr<ProviderCall> call = nullptr);
  // The reply object as it came. `contents` goes out unchanged; the system
  // instruction and the declarations only when not empty.
  QCoro::Task<Json> generateContent(QString apiKey, Json contents, std::optional<Json> declarations,
                                    QString systemInstruction, std::shared_ptr<ProviderCall> call = nullptr);
  QCoro::Task<std::vector<AiModelInfo>> listModels(QString apiKey);

  // The body generateContent sends: "contents", then "systemInstruction" and
  // "tools" when not empty.
  static Json generateContentBody(Json contents, std::optional<Json> declarations, const QString& systemInstruction);

  GeminiAuthStyle authStyle() const { return m_authStyle; }

 private:
  QCoro::Task<Json> send(QString apiKey, QByteArray method, QString path, QByteArray body,
                         std::shared_ptr<ProviderCall> call, std::chrono::milliseconds limit);

  GeminiAuthStyle m_authStyle;
  QString m_baseUrl;
  std::optional<QString> m_model;
  std::shared_ptr<AccountHttpClient> m_http;
  TimerSource* m_timers;
  ProviderTimeLimits m_limits;
};

}  // namespace zelk
