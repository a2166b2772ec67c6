#pragma once
// Creating and deleting characters from the screens: each keeps the
// project's character list and the selection in step. Built per use for
// one project; it owns nothing and reaches that project's database through
// the open session at each call, so it never outlives it.
#include "features/novel_workspaces/application/workspace_character_deletion_service.h"

#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

inline const QString kNoActiveProjectSessionMessage = QStringLiteral("No active project session");

class CharacterActions {
 public:
  CharacterActions(ProviderContainer& providers, QString projectId)
      : m_providers(&providers), m_projectId(std::move(projectId)) {}

  // For the open project; none while no project is open.
  static std::optional<CharacterActions> forOpenSession(ProviderContainer& providers);

  const QString& projectId() const { return m_projectId; }

  // Every operation fails with "No active project session" unless this
  // project is the open one.

  // The new character's id; it is listed and selected. The name is stored
  // as given.
  QCoro::Task<QString> create(QString name);
  // The novels that link the character.
  QCoro::Task<CharacterDeletionReview> reviewDeletion(QString characterId);
  // Unlinks the character from its novels and deletes it; a selection of
  // it is cleared.
  QCoro::Task<void> deleteCharacter(QString characterId, CharacterDeletionDecision decision);

 private:
  ProviderContainer* m_providers;
  QString m_projectId;
};

}  // namespace zelk
