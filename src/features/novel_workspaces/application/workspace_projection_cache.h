#pragma once
// The loaded links of each novel workspace for the life of a session, so
// that the story workspace and the link card need not query on every
// rebuild. Callers asking while a load runs share it.
#include "core/async/completer.h"
#include "features/novel_workspaces/domain/workspace_projection.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class WorkspaceProjectionCache {
 public:
  using Loader = std::function<QCoro::Task<std::vector<NovelCharacterLink>>(QString novelWorkspaceId)>;

  explicit WorkspaceProjectionCache(Loader loader);
  ~WorkspaceProjectionCache();
  WorkspaceProjectionCache(const WorkspaceProjectionCache&) = delete;
  WorkspaceProjectionCache& operator=(const WorkspaceProjectionCache&) = delete;

  // The novel's projection, loading it when the cache has none. A failed
  // load is shared by the callers that waited on it and then forgotten, so
  // one passing database error does not stay for the rest of the session.
  SharedFuture<WorkspaceProjection> forNovel(const QString& novelWorkspaceId);
  void invalidate(const QString& novelWorkspaceId);
  // Forgets every projection; the session's first step on close.
  void clear();

 private:
  struct State;
  static QCoro::Task<void> load(std::weak_ptr<State> state, Loader loader, QString novelWorkspaceId,
                                Completer<WorkspaceProjection> completer);

  std::shared_ptr<State> m_state;
};

}  // namespace zelk
