/*
 * Keeps the list of open tabs and which one is active. Each change works on a copy of the state
 * and publishes it with setState; where nothing would change, most methods return before that.
 * Together they keep two rules: ids are unique in the list, and activeId is either unset or the id
 * of an open tab.
 */
#include "features/workspace_contract/application/workspace_tab_controller.h"

#include <algorithm>

namespace zelk {

namespace {

std::ptrdiff_t indexOf(const WorkspaceTabsState& state, const QString& id) {
  const auto found =
      std::find_if(state.tabs.begin(), state.tabs.end(), [&id](const WorkspaceTab& tab) { return tab.id == id; });
  return found == state.tabs.end() ? -1 : found - state.tabs.begin();
}

}  // namespace

void WorkspaceTabController::open(const WorkspaceTab& tab) {
  WorkspaceTabsState next = state();
  if (indexOf(next, tab.id) < 0) next.tabs.push_back(tab);
  next.activeId = tab.id;
  setState(std::move(next));
}

void WorkspaceTabController::activate(const QString& id) {
  WorkspaceTabsState next = state();
  if (indexOf(next, id) < 0) return;
  next.activeId = id;
  setState(std::move(next));
}

void WorkspaceTabController::deactivate() {
  WorkspaceTabsState next = state();
  if (!next.activeId) return;
  next.activeId.reset();
  setState(std::move(next));
}

void WorkspaceTabController::close(const QString& id) {
  WorkspaceTabsState next = state();
  const std::ptrdiff_t index = indexOf(next, id);
  if (index < 0) return;
  next.tabs.erase(next.tabs.begin() + index);
  if (next.activeId == id) {
    if (next.tabs.empty()) {
      next.activeId.reset();
    } else {
      // The index is the closed tab's old place. Closing active B in A, B, C gives min(1, 1), so C
      // takes over; closing active C gives min(2, 1), so B does.
      const auto at = std::min(static_cast<std::size_t>(index), next.tabs.size() - 1);
      next.activeId = next.tabs[at].id;
    }
  }
  setState(std::move(next));
}

void WorkspaceTabController::closeOthers(const QString& id) {
  // Must be a named copy, since kept points into it. An unknown id leaves next empty, and that is
  // still published.
  const WorkspaceTabsState current = state();
  WorkspaceTabsState next;
  if (const WorkspaceTab* kept = current.find(id)) {
    next.tabs.push_back(*kept);
    next.activeId = id;
  }
  setState(std::move(next));
}

void WorkspaceTabController::closeAll() { setState(WorkspaceTabsState{}); }

void WorkspaceTabController::retitle(const QString& id, const QString& title) {
  WorkspaceTabsState next = state();
  const std::ptrdiff_t index = indexOf(next, id);
  if (index < 0 || next.tabs[static_cast<std::size_t>(index)].title == title) return;
  next.tabs[static_cast<std::size_t>(index)].title = title;
  setState(std::move(next));
}

}  // namespace zelk
