/*
 * Drives a WorkspacePanel the way the rest of the app would, by changing the selection, the
 * focused workspace and the active section through the container's notifiers. Each change is
 * followed by draining the event loop, so a test can look at the widgets straight after the call.
 * What the panel then asks for ends up in the recorded lists, and what it shows is found by object
 * name. A project has to be opened first, because select and focus pass on the projectId that
 * openProject stores.
 */
#pragma once
// The centre pane over a real project in a window with a notice host, with
// the screens of other parts replaced by labelled stand-ins that record
// what they were given.
#include "app/kinds/kind_workspace_screens.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "project_store/selection/selection_controller.h"
#include "projects/screen_window.h"
#include "shell/shell_fixture.h"

#include <QLabel>

namespace zelk::testing {

struct ShownScreen {
  QString screen;
  std::optional<QString> assetId;
  std::optional<AssetType> type;
  QString section;
};

class CentreTest : public ShellTest {
 protected:
  std::shared_ptr<ProjectSession> openProject() {
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(createPackage().projectId()));
    projectId = session->manifest().projectId();
    drainEvents();
    return session;
  }

  // Screens that record their inputs; creation requests are recorded too.
  WorkspaceScreens recordingScreens() {
    // Starts from the real screens, so a screen not replaced below is still the real one.
    WorkspaceScreens screens = defaultWorkspaceScreens();
    screens.worldbuildingBody = [this](ProviderContainer&, std::optional<QString> id, AssetType type, QString section) {
      built.push_back({QStringLiteral("WorldbuildingBody"), id, type, section});
      return label(QStringLiteral("WorldbuildingBody"));
    };
    screens.assetWorkspace = [this](ProviderContainer&, WorkspaceScreen screen, QString id, QString section,
                                    std::function<void(QString)> selectSection) {
      built.push_back({workspaceScreenName(screen), id, std::nullopt, section});
      // Each build replaces the callback, so a test calls the one of the screen built last.
      sectionCallback = std::move(selectSection);
      return label(workspaceScreenName(screen));
    };
    screens.createAsset = [this](QWidget*, ProviderContainer&, AssetType type) { createRequests.push_back(type); };
    screens.favoriteButton = [](ProviderContainer&, const QString& id) { return new QLabel(id); };
    return screens;
  }

  WorkspacePanel* showPanel() {
    panel = window.show(new WorkspacePanel(*container, recordingScreens()));
    drainEvents();
    return panel;
  }

  void select(const QString& id, AssetType type) {
    container->notifier(selectionProvider)->select(SelectionModel{id, type, projectId});
    drainEvents();
  }
  void focus(AssetType type) {
    container->notifier(selectionProvider)->focusWorkspace(projectId, type);
    drainEvents();
  }
  void activate(WorkspaceKind kind, const QString& label) {
    container->notifier(workspaceSectionProvider)->activate(kind, label);
    drainEvents();
  }

  template <typename T = QWidget>
  T* find(const QString& objectName) {
    return window.window.findChild<T*>(objectName);
  }
  // The visible widget of that name, or null.
  template <typename T = QWidget>
  T* shown(const QString& objectName) {
    // Several widgets can share a name while some are hidden, so the first visible one counts,
    // unlike in find.
    for (T* widget : window.window.findChildren<T*>(objectName)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  QString text(const QString& objectName) {
    auto* label = shown<QLabel>(objectName);
    // The marker tells a label that is not on screen from one that shows an empty text.
    return label != nullptr ? label->text() : QStringLiteral("<hidden>");
  }

  std::shared_ptr<ProjectSession> session;
  QString projectId;
  ScreenWindow window;
  WorkspacePanel* panel = nullptr;
  std::vector<ShownScreen> built;
  std::vector<AssetType> createRequests;
  std::function<void(QString)> sectionCallback;

 private:
  static QWidget* label(const QString& name) {
    auto* widget = new QLabel(name);
    // The prefix gives names such as "screen-WorldbuildingBody" to look for.
    widget->setObjectName(QStringLiteral("screen-") + name);
    return widget;
  }
};

}  // namespace zelk::testing
