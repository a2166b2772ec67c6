#pragma once
// The resilience centre on screen over a real project, with the buttons and
// dialogs a user would press.
#include "features/project_resilience/presentation/project_resilience_workspace_screen.h"
#include "resilience/centre_fixture.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"

#include <QDialog>
#include <QPushButton>

#include <memory>

namespace zelk::testing {

class CentreScreenTest : public CentreTest {
 protected:
  std::unique_ptr<ProjectResilienceWorkspaceScreen> show(ProjectResilienceView view) {
    auto screen = std::make_unique<ProjectResilienceWorkspaceScreen>(*container, view);
    screen->resize(1280, 720);
    screen->show();
    return screen;
  }
  // A scan has ended and nothing runs.
  static bool settle(ProjectResilienceWorkspaceScreen& screen) {
    return waitUntil([&] { return screen.snapshot().has_value() && !screen.isBusy(); });
  }
  static bool idle(ProjectResilienceWorkspaceScreen& screen) {
    return waitUntil([&] { return !screen.isBusy(); });
  }
  static QPushButton* button(QWidget& screen, const QString& objectName) {
    return screen.findChild<QPushButton*>(objectName);
  }
  static bool enabled(QWidget& screen, const QString& objectName) {
    QPushButton* found = button(screen, objectName);
    return found != nullptr && found->isEnabled();
  }
  // Presses the button of the open dialog with that name; false when there
  // is no such dialog.
  static bool answer(QWidget& screen, const QString& dialogName, const QString& buttonSuffix) {
    if (!waitUntil([&] { return screen.findChild<QDialog*>(dialogName) != nullptr; })) return false;
    QPushButton* pressed = screen.findChild<QPushButton*>(dialogName + buttonSuffix);
    if (pressed == nullptr) return false;
    pressed->click();
    drainEvents();
    return true;
  }
  static QStringList lines(const ProjectResilienceWorkspaceScreen& screen) {
    return screen.centre()->content().lineTexts();
  }
  // The icon drawn beside each line card, in order: g for the check, a for
  // the warning, n for the neutral mark, ? for anything else.
  static QString shownStates(QWidget& screen) {
    // New cards show, and replaced ones go, on the next turns.
    drainEvents();
    QString states;
    for (ZelkIconView* icon : screen.findChildren<ZelkIconView*>(QStringLiteral("resilience-line-state"))) {
      if (!icon->isVisibleTo(&screen)) continue;
      const QString name = icon->iconName();
      states += name == ZelkIcons::kCheck     ? 'g'
                : name == ZelkIcons::kWarning ? 'a'
                : name == ZelkIcons::kInfo    ? 'n'
                                              : '?';
    }
    return states;
  }
};

}  // namespace zelk::testing
