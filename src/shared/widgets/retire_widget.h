#pragma once
class QWidget;

namespace zelk {

// Takes a replaced widget out of use: it may hold the button being pressed,
// so it is deleted later; until then it is hidden and nameless, with all its
// children, so no lookup finds it.
void retireWidget(QWidget* widget);

}  // namespace zelk
