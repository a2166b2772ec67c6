#pragma once
#include "core/domain/asset_type.h"
#include "features/workspace/domain/workspace_section_state.h"

#include <QStringList>

#include <optional>

namespace zelk {

// The worldbuilding board's sections, in board order.
const QStringList& worldbuildingSections();

// Where the board of `kind` stands: "Worldbuilding" and its active section
// (the first one while none is chosen) for the kinds that board shows;
// nothing for the others.
QStringList workspaceBoardCrumbs(std::optional<AssetType> kind, const WorkspaceSectionState& sections);

}  // namespace zelk
