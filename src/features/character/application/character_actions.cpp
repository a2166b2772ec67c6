/*
 * Creates, reviews and deletes the characters of one project, then brings the character provider
 * and the selection into line. An actions object is tied to the project that was open when it was
 * made, and each operation checks that this project is still the open one before it touches
 * anything.
 */
#include "features/character/application/character_actions.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "database/sql/fold_gate_pass.h"
#include "features/character/application/character_providers.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/workspace_contract/application/explorer_create_services.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

namespace zelk {

namespace {

// Throws a StateError when no project is open or another one is: actions made for project "a" fail
// while "b" is open instead of changing "b".
std::shared_ptr<ProjectSession> sessionOf(ProviderContainer& providers, const QString& projectId) {
  std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session || session->manifest().projectId() != projectId) throw StateError(kNoActiveProjectSessionMessage);
  return session;
}

// The open session's deletion services, held alive with the session; only
// for the project the actions were made for.
std::shared_ptr<WorkspaceCharacterDeletionService> deletionFor(ProviderContainer& providers,
                                                               const QString& projectId) {
  const std::shared_ptr<ProjectSession> session = sessionOf(providers, projectId);
  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session);
  if (services == nullptr) throw StateError(kNoActiveProjectSessionMessage);
  // The pointer leads to the service but shares ownership of the session, so holding it keeps the
  // session alive and the service is never deleted on its own.
  return std::shared_ptr<WorkspaceCharacterDeletionService>(session, &services->characterDeletion());
}

// Takes its arguments by value so that they live in the coroutine across the wait. If the deletion
// throws, the provider and the selection stay as they were.
QCoro::Task<void> deleteAndForget(ProviderContainer* providers, QString projectId, QString characterId,
                                  CharacterDeletionDecision decision) {
  const std::shared_ptr<WorkspaceCharacterDeletionService> deletion = deletionFor(*providers, projectId);
  co_await deletion->deleteCharacterWorkspace(characterId, decision);
  providers->invalidate(characterControllerProvider(projectId));
  // Read after the deletion, so a selection the user moved elsewhere in the meantime is kept.
  const std::optional<SelectionModel> selection = providers->read(selectionProvider);
  if (selection && selection->entityId == characterId) providers->notifier(selectionProvider)->clear();
}

QCoro::Task<CharacterDeletionReview> reviewFor(ProviderContainer* providers, QString projectId,
                                               QString characterId) {
  const std::shared_ptr<WorkspaceCharacterDeletionService> deletion = deletionFor(*providers, projectId);
  // Awaited here instead of returning the service's task, because the local pointer has to hold
  // the session until the review is done.
  co_return co_await deletion->review(characterId);
}

}  // namespace

// Gives nothing when no project is open; otherwise the project id is fixed here for all later
// calls.
std::optional<CharacterActions> CharacterActions::forOpenSession(ProviderContainer& providers) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session) return std::nullopt;
  return CharacterActions(providers, session->manifest().projectId());
}

QCoro::Task<QString> CharacterActions::create(QString name) {
  const std::shared_ptr<ProjectSession> session = sessionOf(*m_providers, m_projectId);
  const ExplorerCreateServices services = m_providers->read(explorerCreateServicesProvider);
  QString id;
  {
    // The pass is held for the write alone and released at the end of this block, before the
    // providers are told.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    id = services.characters->create(session->database(), session->package(), name, m_projectId);
  }
  m_providers->invalidate(characterControllerProvider(m_projectId));
  // Selected after the invalidation, so that the new id is not looked up in the old character
  // state.
  m_providers->notifier(selectionProvider)->select(SelectionModel{id, AssetType::character, m_projectId});
  co_return id;
}

// Hands copies to a free coroutine, so the task does not need this object to stay alive;
// deleteCharacter does the same.
QCoro::Task<CharacterDeletionReview> CharacterActions::reviewDeletion(QString characterId) {
  return reviewFor(m_providers, m_projectId, std::move(characterId));
}

QCoro::Task<void> CharacterActions::deleteCharacter(QString characterId, CharacterDeletionDecision decision) {
  return deleteAndForget(m_providers, m_projectId, std::move(characterId), decision);
}

}  // namespace zelk
