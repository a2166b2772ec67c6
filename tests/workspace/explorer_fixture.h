/*
 * Runs the explorer on packages written to disk and offers short text forms of what it shows. A
 * test usually creates a package, adds rows to its file, then calls restart, open and showExplorer
 * in that order; openWithExplorer does the same for an empty project. The container made by
 * restart is the one that the panel and the reading helpers use, so pointers and subscriptions
 * from before a restart must not be used after it.
 */
#pragma once
// The explorer over real project packages opened through the real session
// controller, shown in a window with a notice host.
#include "design_system/zelk_notice.h"
#include "features/explorer/presentation/explorer_group.h"
#include "features/explorer/presentation/explorer_panel.h"
#include "features/explorer/presentation/explorer_row.h"
#include "project_store/selection/selection_controller.h"
#include "shell/desktop_shell_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>

namespace zelk::testing {

class ExplorerTest : public ShellFrameTest {
 protected:
  // A new session manager and container over the same folders, as a restart
  // of the app makes them.
  void restart(std::vector<ProviderOverride> extra = {}) {
    // The window goes first, as its widgets work on the container, and the project is closed while
    // the old container still exists. Just then are both replaced.
    window.reset();
    closeOpenProject();
    manager = std::make_shared<ScriptedManager>(setup());
    extra.push_back(projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())));
    extra.push_back(projectSessionManagerProvider.overrideWithValue(manager));
    extra.push_back(openProjectPackageFromSession());
    container = std::make_unique<ProviderContainer>(std::move(extra));
  }

  ExplorerPanel* showExplorer() {
    auto* panel = new ExplorerPanel(*container);
    host(panel, 280, 1000);
    return panel;
  }

  // A new project, opened with the explorer on screen.
  ProjectPackage openWithExplorer(std::vector<ProviderOverride> extra = {}) {
    const ProjectPackage package = createPackage();
    restart(std::move(extra));
    open(package.projectId());
    showExplorer();
    drainEvents();
    return package;
  }

  // Rows written into a project's database while it is closed.
  static void write(const ProjectPackage& package, const QString& sql) { sqliteShell(package.databaseFile(), sql); }
  static void addAsset(const ProjectPackage& package, const QString& id, const QString& type, const QString& name) {
    // All four values are filled in with one arg call, so a "%1" inside a name is not replaced
    // again.
    write(package, QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                  "VALUES ('%1', '%2', '%3', '%4', 0, 0);")
                       .arg(id, package.projectId(), name, type));
  }
  static void addCharacter(const ProjectPackage& package, const QString& id, const QString& name) {
    addAsset(package, id, QStringLiteral("character"), name);
    // A character needs this second row besides its asset row, under the same id.
    write(package,
          QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('%1', '%2', '%3');")
              .arg(id, package.projectId(), name));
  }

  // Captions and groups in the order shown: "STORY|story|CAST & CHARACTERS|...".
  QString structure() {
    QStringList parts;
    QLayout* list = find(QStringLiteral("explorer-content"))->layout();
    for (int i = 0; i < list->count(); ++i) {
      QWidget* widget = list->itemAt(i)->widget();
      // Spacers and nested layouts have no widget.
      if (widget == nullptr) continue;
      const QString name = widget->objectName();
      if (name.startsWith(QLatin1String("explorer-caption-"))) parts << static_cast<QLabel*>(widget)->text();
      // 15 is the length of "explorer-group-", so "explorer-group-story" gives "story".
      if (name.startsWith(QLatin1String("explorer-group-"))) parts << name.mid(15);
    }
    return parts.join(QLatin1Char('|'));
  }

  QString selected() {
    const std::optional<SelectionModel> selection = container->read(selectionProvider);
    // Gives for example "c1:character", or "-" when nothing is selected.
    return selection ? selection->entityId + QLatin1Char(':') + assetTypeName(selection->type) : QStringLiteral("-");
  }

  QString notice() {
    // No notice and a notice without its text label both give an empty string.
    ZelkNotice* current = notices->current();
    if (current == nullptr) return {};
    const auto* text = current->findChild<QLabel*>(QStringLiteral("zelk-notice-text"));
    return text != nullptr ? text->text() : QString();
  }

  template <typename T = QDialog>
  T* dialog(const QString& objectName) {
    // A closed dialog may still be a child of the window, so hidden ones are passed over.
    for (T* candidate : window->findChildren<T*>(objectName)) {
      if (candidate->isVisible()) return candidate;
    }
    return nullptr;
  }
};

}  // namespace zelk::testing
