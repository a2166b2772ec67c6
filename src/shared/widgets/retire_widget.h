#pragma once
class QWidget;

namespace zelk {

// Takes a replaced widget out of use. It may still be inside a call of its
// own: a press of a button it holds, or the show the toolkit queues for a
// widget added to a visible layout, whose parents' layouts then resize the
// screen that replaces it. So it is deleted later, never at once. Until
// then it waits under a hidden holder, out of the window's tree and its
// layout, nameless with all its children: no lookup finds it, and a show
// still under way cannot bring it back on screen. A null widget is skipped.
void retireWidget(QWidget* widget);

}  // namespace zelk
