#include "features/novel_workspaces/application/workspace_projection_cache.h"

#include "core/async/launch.h"

namespace zelk {

struct WorkspaceProjectionCache::State {
  Loader loader;
  std::map<QString, SharedFuture<WorkspaceProjection>> entries;
};

WorkspaceProjectionCache::WorkspaceProjectionCache(Loader loader) : m_state(std::make_shared<State>()) {
  m_state->loader = std::move(loader);
}

WorkspaceProjectionCache::~WorkspaceProjectionCache() = default;

SharedFuture<WorkspaceProjection> WorkspaceProjectionCache::forNovel(const QString& novelWorkspaceId) {
  const auto found = m_state->entries.find(novelWorkspaceId);
  if (found != m_state->entries.end()) return found->second;
  const Completer<WorkspaceProjection> completer;
  // Stored before the load starts: a loader that finishes at once must
  // still find its entry to drop on failure.
  m_state->entries.emplace(novelWorkspaceId, completer.future());
  async::launch(load(m_state, m_state->loader, novelWorkspaceId, completer));
  return completer.future();
}

void WorkspaceProjectionCache::invalidate(const QString& novelWorkspaceId) {
  m_state->entries.erase(novelWorkspaceId);
}

void WorkspaceProjectionCache::clear() { m_state->entries.clear(); }

QCoro::Task<void> WorkspaceProjectionCache::load(std::weak_ptr<State> state, Loader loader, QString novelWorkspaceId,
                                                 Completer<WorkspaceProjection> completer) {
  std::exception_ptr failure;
  try {
    std::vector<NovelCharacterLink> links = co_await loader(novelWorkspaceId);
    completer.complete(WorkspaceProjection(novelWorkspaceId, std::move(links)));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Only this load's own entry goes: an invalidate during the load may
  // already have put a newer one in its place.
  if (const auto alive = state.lock()) {
    const auto found = alive->entries.find(novelWorkspaceId);
    if (found != alive->entries.end() && found->second.isSameAs(completer.future())) alive->entries.erase(found);
  }
  completer.completeError(failure);
}

}  // namespace zelk
