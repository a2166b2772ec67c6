#pragma once
// What the AI activity and notifications cards show of a project's
// generation jobs: the few newest rows each card lists and the number of
// jobs per status. Only these rows are read, however many jobs there are.
#include "core/time/date_time.h"
#include "database/project/enums/ai_generation_enums.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

struct GenerationJob {
  QString id;
  QString providerId;
  std::optional<QString> modelId;
  GenerationJobStatus status = GenerationJobStatus::queued;
  std::optional<QString> error;
  DateTime createdAt;

  bool operator==(const GenerationJob&) const = default;
};

struct GenerationActivity {
  static constexpr int kLatestShown = 3;
  static constexpr int kNoticesShown = 4;

  // Newest first, at most kLatestShown of any status.
  std::vector<GenerationJob> latest;
  // Newest first, at most kNoticesShown completed or failed jobs.
  std::vector<GenerationJob> finished;
  std::int64_t total = 0;
  std::int64_t running = 0;  // queued, preparing or running
  std::int64_t done = 0;
  std::int64_t failed = 0;

  bool operator==(const GenerationActivity&) const = default;
};

// "OpenAI", "Gemini", "Ollama", "ComfyUI"; any other id as it is.
QString aiProviderDisplayName(const QString& providerId);

}  // namespace zelk
