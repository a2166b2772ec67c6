#pragma once
// The one way views read a projection: the cached links passed through the
// permission policy, as a list of their own.
#include "features/novel_workspaces/domain/workspace_projection.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class WorkspaceProjectionCache;

struct WorkspaceAccess {
  bool canRead = true;
};

// Admits every link; the seam where per-link rules would go.
struct WorkspacePermissionPolicy {
  bool admits(const NovelCharacterLink& link, const WorkspaceAccess& access) const;
};

class AuthorizedWorkspaceProjectionReader {
 public:
  AuthorizedWorkspaceProjectionReader(WorkspaceProjectionCache& cache, WorkspaceAccess access,
                                      WorkspacePermissionPolicy policy)
      : m_cache(cache), m_access(access), m_policy(policy) {}

  // The cache's failure passes through unchanged.
  QCoro::Task<WorkspaceProjection> forNovel(QString novelWorkspaceId) const;

 private:
  WorkspaceProjectionCache& m_cache;
  WorkspaceAccess m_access;
  WorkspacePermissionPolicy m_policy;
};

}  // namespace zelk
