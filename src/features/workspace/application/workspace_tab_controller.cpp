/*
 * Edits the tab list and the active id as one value: each method prepares its own
 * WorkspaceTabsState and publishes it with a single setState, so listeners do not see a list and
 * an active id that disagree.
 */
#include "features/workspace/application/workspace_tab_controller.h"

#include <algorithm>

namespace zelk {

namespace {

std::ptrdiff_t indexOf(const WorkspaceTabsState& state, const QString& tabId) {
  const auto found = std::find_if(state.tabs.begin(), state.tabs.end(),
                                  [&tabId](const WorkspaceTab& tab) { return tab.id == tabId; });
  return found == state.tabs.end() ? -1 : found - state.tabs.begin();
}

}  // namespace

void WorkspaceTabController::open(const WorkspaceTab& tab) {
  WorkspaceTabsState next = state();
  // An open tab keeps its stored entry; the passed one then serves only for its id.
  if (indexOf(next, tab.id) < 0) next.tabs.push_back(tab);
  next.activeTabId = tab.id;
  setState(std::move(next));
}

void WorkspaceTabController::close(const QString& tabId) {
  WorkspaceTabsState next = state();
  const std::ptrdiff_t index = indexOf(next, tabId);
  if (index < 0) return;
  next.tabs.erase(next.tabs.begin() + index);
  if (next.activeTabId == tabId) {
    if (next.tabs.empty()) {
      next.activeTabId.reset();
    } else {
      // After the erase, index already points at the right-hand neighbour. With tabs A, B, C,
      // closing B (1) selects C, while closing C gives min(2, 1) = 1, so B.
      const auto at = std::min<std::size_t>(static_cast<std::size_t>(index), next.tabs.size() - 1);
      next.activeTabId = next.tabs[at].id;
    }
  }
  setState(std::move(next));
}

void WorkspaceTabController::closeOthers(const QString& tabId) {
  WorkspaceTabsState next;
  const WorkspaceTabsState current = state();
  const std::ptrdiff_t index = indexOf(current, tabId);
  if (index >= 0) {
    next.tabs.push_back(current.tabs[static_cast<std::size_t>(index)]);
    next.activeTabId = tabId;
  }
  setState(std::move(next));
}

void WorkspaceTabController::activate(const QString& tabId) {
  WorkspaceTabsState next = state();
  // An unknown id is ignored, so the active id cannot name a tab that is not open.
  if (indexOf(next, tabId) < 0) return;
  next.activeTabId = tabId;
  setState(std::move(next));
}

}  // namespace zelk
