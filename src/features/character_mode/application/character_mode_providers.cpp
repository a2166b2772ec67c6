/*
 * Reads a character's modes, remembered mode and loadouts from the open project, and handles a
 * pick of a mode. The loaders go through a repository built for the one call and answer empty
 * without a session. Their results meet in the choice of the mode to show, where a pick held in
 * memory outranks the one stored in the project. A pick updates the in-memory state at once, and
 * the database write follows on its own.
 */
#include "features/character_mode/application/character_mode_providers.h"

#include "core/async/launch.h"
#include "core/state/provider_container.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

// The parameters are taken by value because they must outlive the suspension at the gate, and the
// shared session keeps the database alive until the write. The pass is a local, so it is held
// until the write has returned.
QCoro::Task<void> remember(std::shared_ptr<ProjectSession> session, QString characterId, QString modeId) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
  CharacterModeRepositoryImpl(session->database()).rememberLastUsedMode(characterId, modeId);
}

}  // namespace

QCoro::Task<std::vector<CharacterMode>> loadCharacterModes(Ref ref, QString characterId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::vector<CharacterMode>{};
  co_return CharacterModeRepositoryImpl(session->database()).getModes(characterId);
}

QCoro::Task<std::optional<QString>> loadLastUsedCharacterMode(Ref ref, QString characterId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  co_return CharacterModeRepositoryImpl(session->database()).getLastUsedMode(characterId);
}

QCoro::Task<std::vector<db::CharacterLoadoutEntry>> loadCharacterModeLoadout(Ref ref, QString modeId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::vector<db::CharacterLoadoutEntry>{};
  co_return CharacterLoadoutRepositoryImpl(session->database()).getLoadout(modeId);
}

std::optional<CharacterMode> shownCharacterMode(const std::vector<CharacterMode>& modes,
                                                const std::optional<QString>& selected,
                                                const std::optional<QString>& remembered) {
  // A selection that is no longer listed does not fall back to the remembered mode: with modes A
  // and B (default), selected X and remembered A, the result is B.
  const std::optional<QString>& wanted = selected ? selected : remembered;
  if (wanted) {
    for (const CharacterMode& mode : modes) {
      if (mode.id == *wanted) return mode;
    }
  }
  for (const CharacterMode& mode : modes) {
    if (mode.isDefault) return mode;
  }
  if (!modes.empty()) return modes.front();
  return std::nullopt;
}

void pickCharacterMode(ProviderContainer& providers, const QString& characterId, const QString& modeId) {
  // The selection is set before the event, so whoever reacts to the event already reads the new
  // mode.
  providers.notifier(selectedCharacterModeProvider(characterId))->set(modeId);
  providers.notifier(characterModeChangedProvider(characterId))->set(CharacterModeChanged{});
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  // Two cases end here: the session has no value, or its value is a null session. The pick above
  // still counts for this run.
  if (sessions.valueOrNull() == nullptr || !*sessions.valueOrNull()) return;
  async::launch(remember(*sessions.valueOrNull(), characterId, modeId));
}

}  // namespace zelk
