#pragma once
// ComfyUI over HTTP: submit a workflow, poll its history until images exist,
// download them into a private folder; stop one prompt on the server.
#include "features/ai/data/provider_http.h"
#include "features/ai/domain/ai_generation_request.h"

#include <memory>

namespace zelk {

class QtAccountHttpClient;

struct ComfyUiTiming {
  std::chrono::milliseconds pollInterval{500};
  // The whole wait for images.
  std::chrono::milliseconds waitLimit{std::chrono::minutes(5)};
};

class HttpComfyUiClient {
 public:
  // `outputFolder` is created for this user alone (mode 0700) on first use.
  HttpComfyUiClient(std::shared_ptr<QtAccountHttpClient> http, QString outputFolder, TimerSource& timers,
                    ComfyUiTiming timing = {}, ProviderTimeLimits limits = {});

  // Each output is a temporary file in the output folder, which the output
  // store removes once it has copied it. `call` learns the prompt id.
  QCoro::Task<AiGenerationResult> generate(QString endpoint, AiGenerationRequest request,
                                           std::shared_ptr<ProviderCall> call = nullptr);
  // Stops this prompt only: interrupted while the server runs it, removed
  // from the queue while it waits, left alone once it is neither.
  QCoro::Task<void> stopPrompt(QString endpoint, QString promptId);

  // The default seven-node graph for the request.
  static Json defaultImageWorkflow(const AiGenerationRequest& request);
  // The lower-cased suffix when it is 1 to 10 letters or digits, else "png".
  static QString extensionFor(const QString& serverFileName);
  static QString mimeTypeFor(const QString& extension);
  // Creates the folder (and its parents) and makes it this user's alone.
  static void preparePrivateFolder(const QString& folder);

 private:
  QCoro::Task<HttpResponse> exchange(std::shared_ptr<ProviderCall> call, QByteArray method, QUrl url,
                                     QByteArray body, QString operation);
  QCoro::Task<Json> waitForImages(QString baseUrl, QString promptId, std::shared_ptr<ProviderCall> call);
  QCoro::Task<std::vector<AiGeneratedOutput>> download(QString baseUrl, Json images, AiGenerationRequest request,
                                                       std::shared_ptr<ProviderCall> call);

  std::shared_ptr<QtAccountHttpClient> m_http;
  QString m_outputFolder;
  TimerSource* m_timers;
  ComfyUiTiming m_timing;
  ProviderTimeLimits m_limits;
};

}  // namespace zelk
