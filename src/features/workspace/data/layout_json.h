#pragma once
// The stored text of a panel layout (presets and a project's current
// layout): one compact JSON object, members in a fixed order.
#include "features/workspace_contract/domain/panel_layout.h"

#include <QString>

namespace zelk {

// {"leftWidth":200.0,"rightWidth":280.0,"leftCollapsed":false,
//  "rightCollapsed":true,"splitRatio":0.5,"activeTabIndex":0}
QString encodePanelLayout(const PanelLayout& layout);
// Throws FormatException when the text is not an object, or a required
// member is missing or of the wrong type. Unknown members are ignored; an
// absent or null "activeTabIndex" reads as 0.
PanelLayout decodePanelLayout(const QString& text);

}  // namespace zelk
