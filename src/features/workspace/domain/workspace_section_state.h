#pragma once
// The section each workspace board shows ("Outline" of the novel board,
// "Timeline" of the worldbuilding board, ...); none until one is chosen.
#include <QString>

#include <map>
#include <optional>

namespace zelk {

enum class WorkspaceKind { novel, character, worldbuilding };

struct WorkspaceSectionState {
  std::map<WorkspaceKind, QString> active;

  std::optional<QString> sectionOf(WorkspaceKind kind) const {
    const auto found = active.find(kind);
    if (found == active.end()) return std::nullopt;
    return found->second;
  }

  friend bool operator==(const WorkspaceSectionState&, const WorkspaceSectionState&) = default;
};

}  // namespace zelk
