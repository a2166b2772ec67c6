#pragma once
#include "features/workspace_contract/domain/workspace_section_state.h"

#include <QString>

namespace zelk {

// The one label every caller agrees on for a section asked for under
// `kind` ("Profile" of a character is its "Overview"). Labels are matched
// exactly; one the table does not know comes back unchanged.
QString canonicalWorkspaceSection(WorkspaceKind kind, const QString& label);

}  // namespace zelk
