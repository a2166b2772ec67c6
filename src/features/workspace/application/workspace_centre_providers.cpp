/*
 * Answers two small reads for the centre pane straight from the open session's database. Both
 * start from openProjectSession and give an empty answer when there is no session.
 */
#include "features/workspace/application/workspace_centre_providers.h"

#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_refresh.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<std::optional<QString>> loadWorkspaceCharacterName(Ref ref, QString characterId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  // A rename (or its undo) reaches the header at once.
  refreshOnProjectMutation(ref, session);
  const std::optional<db::Character> character = session->database().characterDao().getCharacter(characterId);
  // The refresh is registered before this exit, so it also covers an id that has no character yet.
  if (!character) co_return std::nullopt;
  co_return character->displayName();
}

QCoro::Task<int> loadWorkspaceCreatureCount(Ref ref, QString projectId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  // A session on another project gives 0 before any SQL runs.
  if (!session || session->manifest().projectId() != projectId) co_return 0;
  const std::vector<sql::ResultRow> rows = session->database().query(
      QStringLiteral("SELECT COUNT(*) FROM \"creatures\" WHERE \"project_id\" = ?"), {projectId});
  // COUNT(*) without GROUP BY yields one row even when nothing matches, so front() has a row to
  // read.
  co_return static_cast<int>(rows.front().at(0).integer());
}

}  // namespace zelk
