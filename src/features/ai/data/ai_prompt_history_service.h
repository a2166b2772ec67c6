#pragma once
// Keeps every submitted prompt in `ai_prompt_history`.
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;
namespace db {
class AiPromptHistoryData;
}

class AiPromptHistoryService {
 public:
  explicit AiPromptHistoryService(ProjectDatabase& database) : m_database(&database) {}

  // A plain insert under a new UUID, which it returns; the negative prompt
  // is empty, model, scene and asset none, the time now.
  QCoro::Task<QString> savePrompt(QString projectId, QString prompt, QString providerId, QString target);
  QCoro::Task<std::optional<db::AiPromptHistoryData>> getHistory(QString historyId);

 private:
  ProjectDatabase* m_database;
};

}  // namespace zelk
