/*
 * Writes prompts to the project database and reads them back by the id that savePrompt() returns.
 * Only the write waits at the fold gate; the lookup has no wait in it.
 */
#include "features/ai/data/ai_prompt_history_service.h"

#include "core/crypto/crypto.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_handle.h"
#include "database/project/tables/ai_prompts.h"
#include "database/sql/fold_gate_pass.h"

namespace zelk {

QCoro::Task<QString> AiPromptHistoryService::savePrompt(QString projectId, QString prompt, QString providerId,
                                                         QString target) {
  const QString id = uuidV4();
  db::AiPromptHistoryCompanion row =
      db::AiPromptHistoryCompanion::insert(id, projectId, target, prompt, SystemClock().now());
  // Fields outside the insert() arguments are set on the row before it is written.
  row.provider = std::optional<QString>(providerId);
  row.negativePrompt = QString();
  const ProjectDatabaseHandle database(*m_database);
  // Named so that the pass lives until the insert is done; a discarded temporary would be gone
  // before it.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->insert(row);
  co_return id;
}

QCoro::Task<std::optional<db::AiPromptHistoryData>> AiPromptHistoryService::getHistory(QString historyId) {
  using History = db::AiPromptHistoryTable;
  co_return m_database->selectOne<History>({.where = History::id.equals(historyId)});
}

}  // namespace zelk
