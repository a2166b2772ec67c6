#pragma once
// The tabs open in the workspace, in opening order, and the one shown.
#include "core/domain/asset_type.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace zelk {

// One open asset. A tab is known by its id alone: the same asset opened
// again is the same tab, whatever its title says by then.
struct WorkspaceTab {
  // The type's name, ":" and the asset id ("character:c1").
  QString id;
  QString assetId;
  AssetType assetType = AssetType::character;
  QString title;

  friend bool operator==(const WorkspaceTab& a, const WorkspaceTab& b) { return a.id == b.id; }
};

inline size_t qHash(const WorkspaceTab& tab, size_t seed = 0) { return qHash(tab.id, seed); }

// The tab id of an asset of `type`.
inline QString workspaceTabId(AssetType type, const QString& assetId) {
  return assetTypeName(type) + QLatin1Char(':') + assetId;
}

// Deliberately without equality: every state set is news to the watchers,
// even one that holds the same tabs.
struct WorkspaceTabsState {
  std::vector<WorkspaceTab> tabs;
  std::optional<QString> activeId;

  // The open tab with that id; null when none has it.
  const WorkspaceTab* find(const QString& id) const {
    for (const WorkspaceTab& tab : tabs) {
      if (tab.id == id) return &tab;
    }
    return nullptr;
  }
  const WorkspaceTab* activeTab() const { return activeId ? find(*activeId) : nullptr; }
};

}  // namespace zelk
