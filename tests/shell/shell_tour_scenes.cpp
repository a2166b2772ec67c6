// The frame around the screens: the bootstrap gate, the app shell while its
// project opens, is locked or failed, the desktop shell with each of its top
// bar's menus, and the mobile shell with its More sheet.
#include "app/bootstrap/bootstrap_gate.h"
#include "app/shell/zelk_mobile_shell.h"
#include "app/shell/zelk_top_bar.h"
#include "project_store/persistence/project_session_lock.h"
#include "shell/shell_tour_fixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QToolButton>

namespace zelk::testing {
namespace {

std::function<bool(QWidget*)> shellIn(const QString& id, const char* kind) {
  return [id, kind](QWidget* root) {
    auto* shell = qobject_cast<ZelkAppShell*>(root);
    if (shell == nullptr || shell->projectId() != id) return false;
    const ProjectOpenState& state = shell->state();
    if (QLatin1String(kind) == "opening") return std::holds_alternative<ProjectOpening>(state);
    if (QLatin1String(kind) == "locked") return std::holds_alternative<ProjectOpenLocked>(state);
    return std::holds_alternative<ProjectOpenFailed>(state);
  };
}

// The open shell with the More sheet and its optional tools open.
std::function<bool(QWidget*)> withMoreSheet(std::function<bool(QWidget*)> open) {
  return [open](QWidget* root) {
    if (!open(root)) return false;
    auto* mobile = root->findChild<ZelkMobileShell*>();
    if (mobile == nullptr || mobile->moreSheet() != nullptr) return true;
    mobile->showMoreActions();
    auto* tools = mobile->moreSheet()->findChild<QAbstractButton*>("mobile-more-optional-tools");
    if (tools != nullptr) tools->click();
    return false;
  };
}

// The open shell with the menu of the top bar's `button` dropped down, as a
// click leaves it (popped up without the click's nested event loop).
std::function<bool(QWidget*)> withMenu(std::function<bool(QWidget*)> open, QString button) {
  return [open, button](QWidget* root) {
    if (!open(root)) return false;
    // A window that becomes active closes the popups open over others.
    if (!root->isActiveWindow()) {
      root->activateWindow();
      return false;
    }
    auto* opener = root->findChild<QToolButton*>(button);
    QMenu* menu = opener != nullptr ? opener->menu() : nullptr;
    if (menu == nullptr || !opener->isVisible()) return false;
    if (!menu->isVisible()) menu->popup(opener->mapToGlobal(QPoint(0, opener->height())));
    return menu->isVisible();
  };
}

std::vector<TourScene> shellScenes(ShellTour& tour) {
  const QString loading = tour.createPackage().projectId();
  const QString locked = tour.createPackage().projectId();
  const QString failed = tour.createPackage().projectId();
  const QString project = tour.project;
  tour.manager->holds.insert(loading, Completer<void>());
  tour.manager->locked.insert(locked);
  tour.manager->failures.insert(failed, [] { return std::make_exception_ptr(ProjectSessionBusyException("held")); });
  const auto narrow = [](std::function<QWidget*()> make) { return [make] { return inFrame(make(), {412, 720}); }; };
  // The bar has 1500 for its content, its insets aside.
  const auto wide = [](std::function<QWidget*()> make) {
    return [make] { return inFrame(make(), {1500 + ZelkTopBar::kLeftInset + ZelkTopBar::kRightInset, 720}); };
  };
  const auto fullLogo = [open = tour.shellOpen(project)](QWidget* root) {
    auto* bar = root->findChild<ZelkTopBar*>();
    return open(root) && bar != nullptr && bar->showsFullLogo();
  };
  std::vector<TourScene> scenes{
      {"bootstrap-safe",
       [] { return new BootstrapGate({StartupMode::safe, 2, false}, [] { return nullptr; }, [] {}); }},
      {"bootstrap-recovery",
       [] { return new BootstrapGate({StartupMode::recovery, 4, true}, [] { return nullptr; }, [] {}); }},
      // Released at once: the controller opens one project at a time.
      {"app-shell-loading", tour.shellFor(loading), shellIn(loading, "opening"),
       [&tour, loading] { tour.manager->holds.value(loading).complete(); }},
      {"app-shell-locked", tour.shellFor(locked), shellIn(locked, "locked")},
      {"app-shell-failed", tour.shellFor(failed), shellIn(failed, "failed")},
      // The shells around the open project's workspace: wide, at the width
      // that shows the full logo, narrow, and narrow with the More sheet
      // and its optional tools open.
      {"desktop-shell-workspace", tour.shellFor(project), tour.shellOpen(project)},
      {"desktop-shell-full-logo", wide(tour.shellFor(project)), fullLogo},
      {"mobile-shell-workspace", narrow(tour.shellFor(project)), tour.shellOpen(project)},
      {"mobile-shell-more-sheet", narrow(tour.shellFor(project)), withMoreSheet(tour.shellOpen(project))},
  };
  for (const char* menu : {"top-bar-project", "top-bar-ai-studio", "top-bar-optional-tools", "top-bar-account"}) {
    scenes.push_back({QString::fromLatin1(menu) + QStringLiteral("-menu"), tour.shellFor(project),
                      withMenu(tour.shellOpen(project), QString::fromLatin1(menu))});
  }
  return scenes;
}

const TourScenes<ShellTour> kShell("shell", shellScenes);

}  // namespace
}  // namespace zelk::testing
