#pragma once
// Navigation shared by the shells: the desktop menus' keys, the back
// button's label and target.
#include <QString>

#include <optional>

class QWidget;

namespace zelk {

class AppRouter;
class NavigationHistoryController;

// Where a menu key of the desktop bar leads; keys that need a project lead
// to the project list while none is open. None for keys that go nowhere.
std::optional<QString> desktopNavigationLocation(const QString& key, bool projectOpen);

// The name of the screen at `location` for the back button: studio pages,
// the module catalogue's screens and a few fixed pages.
std::optional<QString> navigationLabelFor(const QString& location);

// The router of the view `widget` is shown in; none outside one.
AppRouter* routerAbove(const QWidget* widget);

// Pushes `location` unless it is the one shown.
void pushDistinctRoute(AppRouter& router, const QString& location);

// Returns to the previous location of the history: by popping when the
// router can, else by replacing the current page.
void goBack(NavigationHistoryController& history, AppRouter& router);

}  // namespace zelk
