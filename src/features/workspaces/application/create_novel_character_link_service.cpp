/*
 * Stores a new link between a character and a novel under a fresh UUID, then invalidates that
 * novel's cached projection.
 */
#include "features/workspaces/application/create_novel_character_link_service.h"

#include "core/time/clock.h"
#include "features/workspaces/application/workspace_projection_cache.h"
#include "features/workspaces/data/novel_character_link_repository.h"

#include <QUuid>

namespace zelk {

QCoro::Task<NovelCharacterLink> CreateNovelCharacterLinkService::create(QString characterId,
                                                                        QString novelWorkspaceId) {
  const NovelCharacterLink link =
      NovelCharacterLink::create(characterId, characterId, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 novelWorkspaceId, m_clock.now());
  // Comes before the invalidation: if storing throws, the cache is left alone and the caller gets
  // the error.
  m_links.create(link);
  m_cache.invalidate(novelWorkspaceId);
  co_return link;
}

}  // namespace zelk
