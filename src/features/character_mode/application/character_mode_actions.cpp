#include "features/character_mode/application/character_mode_actions.h"

#include "core/crypto/crypto.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "features/inspector/application/inspector_providers.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<std::optional<QString>> CharacterModeActions::create(QString characterId, QString name) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*m_providers);
  if (!session) co_return std::nullopt;
  QString id;
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    const DateTime now = m_providers->read(projectClockProvider)->now();
    id = CharacterModeRepositoryImpl(session->database())
             .createMode(characterId, name, session->manifest().projectId(), now);
  }
  m_providers->invalidate(characterModesProvider(characterId));
  m_providers->notifier(selectedCharacterModeProvider(characterId))->set(id);
  co_return id;
}

QCoro::Task<void> CharacterModeActions::setSlot(QString assetId, QString modeId, long long quantity, LoadoutSlot slot) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*m_providers);
  if (!session) co_return;
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    CharacterLoadoutRepositoryImpl(session->database()).setSlot(assetId, modeId, quantity, slot);
  }
  m_providers->invalidate(characterModeLoadoutProvider(modeId));
  // Derived relations are not commands, so the relation lists would not
  // hear of them otherwise.
  m_providers->invalidate(relationDisplayProvider);
}

QCoro::Task<void> CharacterModeActions::removeSlot(QString assetId, QString modeId, LoadoutSlot slot) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*m_providers);
  if (!session) co_return;
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    CharacterLoadoutRepositoryImpl(session->database()).removeSlot(assetId, modeId, slot);
  }
  m_providers->invalidate(characterModeLoadoutProvider(modeId));
  m_providers->invalidate(relationDisplayProvider);
}

QCoro::Task<void> CharacterModeActions::updateQuantity(QString assetId, QString modeId, long long quantity,
                                                       LoadoutSlot slot) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*m_providers);
  if (!session) co_return;
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    CharacterLoadoutRepositoryImpl(session->database())
        .updateQuantity(assetId, modeId, quantity, loadoutSlotValue(slot));
  }
  m_providers->invalidate(characterModeLoadoutProvider(modeId));
}

QCoro::Task<std::optional<db::Asset>> CharacterModeActions::createStandaloneAsset(QString name, QString type,
                                                                                  QString description) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*m_providers);
  if (!session) co_return std::nullopt;
  const QString id = uuidV4();
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    const DateTime now = m_providers->read(projectClockProvider)->nowUtc();
    session->database().assetDao().createStandaloneAsset(id, session->manifest().projectId(), type, name, now,
                                                         description);
  }
  announceProjectContentChange(*m_providers);
  co_return session->database().assetDao().getById(id);
}

}  // namespace zelk
