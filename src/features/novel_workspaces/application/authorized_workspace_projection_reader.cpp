/*
 * Waits for the cache's projection of a novel and returns a new one under the same novel id,
 * holding copies of the links the policy admits in their cached order.
 */
#include "features/novel_workspaces/application/authorized_workspace_projection_reader.h"

#include "features/novel_workspaces/application/workspace_projection_cache.h"

namespace zelk {

bool WorkspacePermissionPolicy::admits(const NovelCharacterLink&, const WorkspaceAccess&) const { return true; }

QCoro::Task<WorkspaceProjection> AuthorizedWorkspaceProjectionReader::forNovel(QString novelWorkspaceId) const {
  const WorkspaceProjection cached = co_await m_cache.forNovel(novelWorkspaceId);
  std::vector<NovelCharacterLink> admitted;
  admitted.reserve(cached.links().size());
  // Copying leaves the cached projection as it was, whatever the policy drops.
  for (const NovelCharacterLink& link : cached.links()) {
    if (m_policy.admits(link, m_access)) admitted.push_back(link);
  }
  co_return WorkspaceProjection(cached.novelWorkspaceId(), std::move(admitted));
}

}  // namespace zelk
