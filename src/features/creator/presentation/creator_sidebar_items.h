#pragma once
// The creator sidebar's items, shared by the sidebar screen and the overview.
class QWidget;

namespace zelk {

// One item per line when `vertical`, else one row that scrolls sideways.
QWidget* creatorSidebarItems(bool vertical);

}  // namespace zelk
