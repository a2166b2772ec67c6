#pragma once
// Links a character to a novel on the user's pick and drops the novel's
// cached projection, so the next read shows the new link.
#include "features/novel_workspaces/domain/novel_character_link.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class NovelCharacterLinkRepository;
class WorkspaceProjectionCache;

class CreateNovelCharacterLinkService {
 public:
  CreateNovelCharacterLinkService(NovelCharacterLinkRepository& links, WorkspaceProjectionCache& cache,
                                  const Clock& clock)
      : m_links(links), m_cache(cache), m_clock(clock) {}

  // A reference link with a new UUID, the character id as its character
  // workspace. The row is written before the cache entry goes.
  QCoro::Task<NovelCharacterLink> create(QString characterId, QString novelWorkspaceId);

 private:
  NovelCharacterLinkRepository& m_links;
  WorkspaceProjectionCache& m_cache;
  const Clock& m_clock;
};

}  // namespace zelk
