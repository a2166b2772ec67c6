#include "features/novel_workspaces/application/workspace_character_deletion_service.h"

#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/novel_workspaces/application/workspace_projection_cache.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"

#include <algorithm>

namespace zelk {

// Links made in the app carry the character id as the character workspace.
QCoro::Task<CharacterDeletionReview> WorkspaceCharacterDeletionService::review(QString characterId) const {
  QStringList novels;
  for (const NovelCharacterLink& link : m_links.listForCharacter(characterId)) {
    if (!novels.contains(link.novelWorkspaceId())) novels << link.novelWorkspaceId();
  }
  std::sort(novels.begin(), novels.end());
  co_return CharacterDeletionReview{novels};
}

QCoro::Task<void> WorkspaceCharacterDeletionService::deleteCharacterWorkspace(QString characterId,
                                                                              CharacterDeletionDecision) {
  // A crash between the unlinks and the delete would leave the character
  // in place with its novels unlinked.
  QStringList novels;
  {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_links.database());
    m_links.database().transaction([&] {
      for (const NovelCharacterLink& link : m_links.listForCharacter(characterId)) {
        m_links.unlink(link.linkId());
        novels << link.novelWorkspaceId();
      }
      m_deleteCharacter.deleteRows(characterId);
    });
  }
  for (const QString& novel : novels) m_cache.invalidate(novel);
  co_await m_deleteCharacter.removeFiles(characterId);
}

}  // namespace zelk
