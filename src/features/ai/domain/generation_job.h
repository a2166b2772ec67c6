#pragma once
// One queued AI generation of a project, as the queue, the executor and the
// screens pass it around.
#include "core/errors.h"
#include "core/time/date_time.h"
#include "database/project/enums/ai_generation_enums.h"

#include <QString>

#include <optional>

namespace zelk {

enum class GenerationJobNextAction { retry, cancel, none, wait };

QString toText(GenerationJobNextAction action);

struct GenerationJob {
  QString jobId;
  QString projectId;
  QString providerId;
  // None: the provider's configured model.
  std::optional<QString> model;
  QString promptHistoryId;
  GenerationJobStatus status = GenerationJobStatus::queued;
  // 0.0 until the job completes, then 1.0.
  double progress = 0.0;
  std::optional<QString> error;
  DateTime createdAt;
  GenerationPriority priority = GenerationPriority::normal;

  // The requeue copy: queued, progress 0.0, the error dropped when asked.
  GenerationJob copyWith(bool clearError) const;

  bool operator==(const GenerationJob&) const = default;
};

// Text "Generation job <jobId> was cancelled.".
class GenerationCancelledException : public ZelkException {
 public:
  explicit GenerationCancelledException(QString jobId);
  QString typeName() const override { return QStringLiteral("GenerationCancelledException"); }
  const QString& jobId() const { return m_jobId; }

 private:
  QString m_jobId;
};

}  // namespace zelk
