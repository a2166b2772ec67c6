#pragma once
// Menus and other pop-ups open inside the window they belong to. Qt keeps a
// pop-up on its screen only, so a menu at the window's right edge (the
// account menu) reached past it, over whatever lay beside the window; a
// click meant for an item could then land on the window under it. Installed
// once on the application, this moves every pop-up as it shows, as little
// as needed: left or up until it is inside its window, or inside its screen
// along a side where the window is too small to hold it.
#include <QRect>

#include <functional>

class QObject;
class QWidget;

namespace zelk {

// Where a pop-up asked to open at `wanted` goes, given its window's and its
// screen's areas (global coordinates).
QRect placePopupInside(const QRect& wanted, const QRect& window, const QRect& screen);

void installPopupPlacement(QObject* application);

// A widget rebuilt while a pop-up opened from inside it (a menu of one of its
// buttons) is shown takes the pop-up with it: the menu vanishes under the
// pointer and the click meant for its item lands on what lay beneath. True
// when such a pop-up is open; `then` runs once it has closed and its item
// has acted, unless `owner` is gone by then.
bool deferWhilePopupOpen(QWidget* owner, std::function<void()> then);

}  // namespace zelk
