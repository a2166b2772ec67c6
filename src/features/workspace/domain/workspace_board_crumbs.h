#pragma once
#include "core/domain/asset_type.h"
#include "features/workspace_contract/domain/workspace_section_state.h"

#include <QStringList>

#include <optional>

namespace zelk {

// Where the worldbuilding board stands for the world collections (faction,
// timeline, species, technology, power system): "Worldbuilding" and the
// section it shows. Nothing for every other type and for none.
QStringList workspaceBoardCrumbs(std::optional<AssetType> type, const WorkspaceSectionState& sections);

}  // namespace zelk
