#include "features/workspace/domain/workspace_board_crumbs.h"

namespace zelk {

const QStringList& worldbuildingSections() {
  static const QStringList sections{QStringLiteral("Location"), QStringLiteral("Faction"),
                                    QStringLiteral("Organizations"), QStringLiteral("Timeline"),
                                    QStringLiteral("Lore Notes")};
  return sections;
}

QStringList workspaceBoardCrumbs(std::optional<AssetType> kind, const WorkspaceSectionState& sections) {
  if (!kind) return {};
  switch (*kind) {
    case AssetType::faction:
    case AssetType::timeline:
    case AssetType::species:
    case AssetType::technology:
    case AssetType::powerSystem: {
      // A section this board does not have counts as none chosen.
      const std::optional<QString> section = sections.sectionOf(WorkspaceKind::worldbuilding);
      const bool known = section && worldbuildingSections().contains(*section);
      return {QStringLiteral("Worldbuilding"), known ? *section : worldbuildingSections().front()};
    }
    default:
      return {};
  }
}

}  // namespace zelk
