/*
 * Puts the desktop shell into a real, active window so that tests can drive it with keys and
 * clicks and read back what it shows and stores. The router starts on construction; `open` brings
 * a project's session into the shared container, and `showDesktop` wires that container, the
 * router and the history into a new shell, which `host` places in `window`. The lookups search the
 * window shown last, so one must be shown before they are used.
 */
#pragma once
// A shell shown in a window of its own over a real project, with a notice
// host and a router whose pages record where the shell sent the user.
#include "app/navigation/navigation_history_controller.h"
#include "app/shell/zelk_desktop_shell.h"
#include "app/shell/zelk_top_bar.h"
#include "design_system/notice_host.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "shell/shell_fixture.h"
#include "support/sqlite_shell.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk::testing {

class ShellFrameTest : public ShellTest {
 protected:
  // The page builders return no widget; a routed screen is handed to `showDesktop` as `child`
  // instead.
  ShellFrameTest() {
    AppRouterConfig config;
    for (const char* path :
         {"/projects", "/dashboard", "/workspace", "/studio/:projectId", "/assets", "/project-backups", "/bible",
          "/project-diagnostics", "/settings", "/ai-studio", "/account/cloud-center", "/modules", "/donation",
          "/content-capabilities", "/tasks", "/about", "/keyboard-shortcuts", "/ai/image-generator", "/scene"}) {
      config.routes.push_back(AppRoute::page(QString::fromUtf8(path),
                                             [](AppRouter&, const RouterState&) -> QWidget* { return nullptr; }));
    }
    config.initialLocation = QStringLiteral("/dashboard");
    router = std::make_unique<AppRouter>(std::move(config));
    router->start();
  }

  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
    drainEvents();
    return session;
  }

  // The shell in an active window with a notice host, as the app shows it.
  ZelkDesktopShell* showDesktop(QWidget* child = nullptr, int topBarHeight = ZelkDesktopShell::kTopBarHeight,
                                int width = 1280) {
    ZelkDesktopShell::Setup setup;
    setup.providers = container.get();
    setup.router = router.get();
    setup.history = &history;
    setup.topBarHeight = topBarHeight;
    setup.signOut = [this] { ++signOuts; };
    auto* shell = new ZelkDesktopShell(std::move(setup), child);
    host(shell, width);
    return shell;
  }

  // Assigning `window` deletes the one before it together with its shell and notice host, so a
  // test may show the desktop twice but must not keep widget pointers across the calls. Qt gives
  // shortcuts to the active window, hence the wait for activation.
  void host(QWidget* shell, int width, int height = 720) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    notices = new NoticeHost(window.get());
    window->resize(width, height);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    drainEvents();
  }

  template <typename T = QWidget>
  T* find(const QString& objectName) {
    return window->findChild<T*>(objectName);
  }

  // The save chip's text, "<none>" when the bar shows no chip.
  QString chip() {
    auto* button = find<QToolButton>(QStringLiteral("top-bar-save-state"));
    return button != nullptr ? button->text() : QStringLiteral("<none>");
  }

  // Reads the database file by its path, not through the session, so it sees what was really
  // committed.
  static QString noteOf(const ProjectPackage& package) {
    return sqliteShell(package.databaseFile(), "SELECT value FROM project_metadata WHERE key = 'note';").trimmed();
  }

  // Declared before `window`, so the shell that points to it is destroyed first.
  NavigationHistoryController history;
  std::unique_ptr<QWidget> window;
  NoticeHost* notices = nullptr;
  int signOuts = 0;
};

}  // namespace zelk::testing
