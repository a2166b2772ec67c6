#pragma once
// What a caller asks of one provider and what the provider gives back.
#include "database/project/enums/ai_generation_enums.h"

#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <optional>
#include <vector>

namespace zelk {

enum class AiCapability { textGeneration, imageGeneration, videoGeneration, imageEditing, visionInput, referenceImages };

struct AiGenerationRequest {
  // The job id of a queued job; "direct-<uuid>" for direct text generation.
  // A provider's cancel names the request by it.
  QString id;
  QString prompt;
  PromptTarget target = PromptTarget::image;
  std::optional<QString> negativePrompt;
  // None: the provider's configured default.
  std::optional<QString> model;
  QVariantMap options;
};

// Carries at least one of localPath, remoteUrl and text; the output store
// takes them in that order.
struct AiGeneratedOutput {
  AiOutputType type = AiOutputType::image;
  std::optional<QString> text;
  std::optional<QString> remoteUrl;
  // Absolute, or relative to the project package.
  std::optional<QString> localPath;
  QString mimeType;
  // The local file is the provider's download, removed once it is copied
  // (or the job ends without it).
  bool temporaryFile = false;
};

// What one job may bring back. Its outputs are stored in the project and
// carried by its exports, and a provider (or whatever answers at its
// address) decides how many there are and how large: a job past either
// bound fails with what it brought removed.
inline constexpr std::size_t kMaxGenerationOutputs = 16;
inline constexpr qint64 kMaxGenerationOutputBytes = qint64(256) * 1024 * 1024;

struct AiGenerationResult {
  // Position i becomes the job's output file i + 1.
  std::vector<AiGeneratedOutput> outputs;
};

struct AiModelInfo {
  QString id;
};

}  // namespace zelk
