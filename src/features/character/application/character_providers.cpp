/*
 * Answers each read from the session open when the load starts, through a repository built for
 * that one query. The loads share a shape: take the session, give an empty result when there is
 * none, then query and filter. Three of them register for mutation refresh before they query; the
 * portrait and the scope states do not, so those two rely on a session change or an invalidation
 * to be read again.
 */
#include "features/character/application/character_providers.h"

#include "core/errors.h"
#include "core/platform/paths.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "features/character/data/character_repository.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_refresh.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QFileInfo>

namespace zelk {

namespace {

// The repository works on the session's own database, so a caller keeps its shared session pointer
// for as long as it uses the result.
CharacterRepository repositoryOf(const Ref& ref, const ProjectSession& session) {
  return CharacterRepository(session.database(), session.manifest().projectId(), session.package().root(),
                             *ref.read(projectClockProvider));
}

}  // namespace

QCoro::Task<std::vector<CharacterModel>> loadCharacters(Ref ref, QString projectId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  // A request for another project ends before the refresh registration, so commits in the open
  // project do not run it again.
  if (!session || session->manifest().projectId() != projectId) co_return std::vector<CharacterModel>{};
  refreshOnProjectMutation(ref, session);
  co_return repositoryOf(ref, *session).getCharacters();
}

QCoro::Task<std::optional<CharacterModel>> loadCharacterWorkspace(Ref ref, QString characterId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  // Registered before the lookup, so a character that is not found now is still looked up again
  // after a mutation, for example when an undo brings it back.
  refreshOnProjectMutation(ref, session);
  std::optional<CharacterModel> character = repositoryOf(ref, *session).getCharacter(characterId);
  // The lookup passes only the character id, so the project is compared here, on the row that was
  // found.
  if (character && character->projectId != session->manifest().projectId()) co_return std::nullopt;
  co_return character;
}

QCoro::Task<std::optional<CharacterIdentityProfile>> loadCharacterIdentity(Ref ref, QString characterId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  refreshOnProjectMutation(ref, session);
  co_return repositoryOf(ref, *session).getIdentity(characterId);
}

QCoro::Task<std::optional<QString>> loadCharacterPortrait(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  const std::optional<db::Asset> asset = session->database().assetDao().getById(assetId);
  if (!asset || !asset->thumbnailPath() || asset->thumbnailPath()->isEmpty()) co_return std::nullopt;
  // A resolved path is still checked on disk: a row can outlive its file, and a directory of that
  // name is no portrait either.
  const std::optional<QString> path = session->package().locateStored(*asset->thumbnailPath());
  if (!path || !QFileInfo(*path).isFile()) co_return std::nullopt;
  co_return path;
}

QCoro::Task<CharacterScopeStates> loadCharacterScopeStates(Ref ref, QString characterId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return CharacterScopeStates{};
  co_return repositoryOf(ref, *session).getScopeStates(characterId);
}

}  // namespace zelk
