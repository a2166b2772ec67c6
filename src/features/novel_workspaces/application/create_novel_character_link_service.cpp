/*
 * Creates a link row for a character and a novel, then invalidates that novel's cached projection
 * and returns the link.
 */
#include "features/novel_workspaces/application/create_novel_character_link_service.h"

#include "core/time/clock.h"
#include "database/sql/fold_gate_pass.h"
#include "features/novel_workspaces/application/workspace_projection_cache.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"

#include <QUuid>

namespace zelk {

QCoro::Task<NovelCharacterLink> CreateNovelCharacterLinkService::create(QString characterId,
                                                                        QString novelWorkspaceId) {
  const NovelCharacterLink link =
      NovelCharacterLink::create(characterId, characterId, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 novelWorkspaceId, m_clock.now());
  {
    // The pass lives to the end of this block, so it covers the insert and is gone before the
    // cache is touched.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_links.database());
    m_links.create(link);
  }
  // Dropping the entry earlier would let a read during the wait cache the list without the link.
  m_cache.invalidate(novelWorkspaceId);
  co_return link;
}

}  // namespace zelk
