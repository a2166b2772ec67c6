/*
 * Builds the breadcrumb of the worldbuilding asset types: the area's name, then the section now
 * active for that type.
 */
#include "features/workspace/domain/workspace_board_crumbs.h"

#include "features/workspace/domain/workspace_presentation.h"

namespace zelk {

QStringList workspaceBoardCrumbs(std::optional<AssetType> type, const WorkspaceSectionState& sections) {
  if (!type) return {};
  switch (*type) {
    case AssetType::faction:
    case AssetType::timeline:
    case AssetType::species:
    case AssetType::technology:
    case AssetType::powerSystem:
      return {QStringLiteral("Worldbuilding"), WorkspacePresentation::forAssetType(type).activeSection(sections)};
    // An asset type not listed above gets no crumbs, just like no type.
    default:
      return {};
  }
}

}  // namespace zelk
