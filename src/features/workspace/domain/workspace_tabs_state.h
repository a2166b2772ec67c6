#pragma once
// The tabs open in the workspace, in strip order, and the one shown.
#include "core/domain/asset_type.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

struct WorkspaceTab {
  QString id;
  QString assetId;
  AssetType kind = AssetType::character;
  QString title;

  friend bool operator==(const WorkspaceTab&, const WorkspaceTab&) = default;
};

struct WorkspaceTabsState {
  std::vector<WorkspaceTab> tabs;
  std::optional<QString> activeTabId;

  // The first tab whose id is the active one; none when no tab has it.
  const WorkspaceTab* activeTab() const {
    if (!activeTabId) return nullptr;
    for (const WorkspaceTab& tab : tabs) {
      if (tab.id == *activeTabId) return &tab;
    }
    return nullptr;
  }

  friend bool operator==(const WorkspaceTabsState&, const WorkspaceTabsState&) = default;
};

}  // namespace zelk
