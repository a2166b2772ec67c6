/*
 * Keeps the transport, timers and limits that requests share; the endpoint comes with each call,
 * so one client can serve several servers.
 */
#pragma once
// Ollama over HTTP: one non-streamed generate; no key.
#include "features/ai/data/provider_http.h"
#include "features/ai/domain/ai_generation_request.h"

#include <memory>

namespace zelk {

class HttpOllamaClient {
 public:
  HttpOllamaClient(std::shared_ptr<AccountHttpClient> http, TimerSource& timers, ProviderTimeLimits limits = {});

  QCoro::Task<AiGenerationResult> generate(QString endpoint, AiGenerationRequest request,
                                           std::shared_ptr<ProviderCall> call = nullptr);

 private:
  std::shared_ptr<AccountHttpClient> m_http;
  // Not owned: the source passed to the constructor must outlive this client.
  TimerSource* m_timers;
  ProviderTimeLimits m_limits;
};

}  // namespace zelk
