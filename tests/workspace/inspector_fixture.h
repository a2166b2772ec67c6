#pragma once
// An open project with rows seeded straight into its tables, for the
// inspector column and its sections.
#include "app/bootstrap/app_command_types.h"
#include "database/project/project_database.h"
#include "layout_fixture.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_services.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QDialog>

namespace zelk::testing {

class InspectorProjectTest : public LayoutProjectTest {
 protected:
  // Sessions rebuild the app's own stored command types, relations among them.
  InspectorProjectTest() {
    ProjectSessionManager::Setup sessions = setup();
    sessions.registerCommandTypes = registerAppCommandTypes;
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(sessions)),
        layoutSaveTimerSourceProvider.overrideWithValue(&saveTimers)});
  }

  void SetUp() override {
    package = std::make_unique<ProjectPackage>(createPackage());
    session = open(package->projectId());
  }
  void TearDown() override {
    session.reset();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  QString projectId() const { return package->projectId(); }

  // An `assets` row of this project (or of `owner`) created on 7 March 2025.
  void asset(const QString& id, const QString& name, const QString& type, const QString& owner = {}) {
    session->database().execute(
        QStringLiteral("INSERT INTO assets (id, project_id, name, type, description, version, created_at, "
                       "updated_at) VALUES (?, ?, ?, ?, 'Notes of ' || ?, '1.0.0', ?, ?)"),
        {id, owner.isEmpty() ? projectId() : owner, name, type, name,
         DateTime::localFromFields(2025, 3, 7, 12).secondsSinceEpoch(),
         DateTime::localFromFields(2025, 3, 9, 12).secondsSinceEpoch()});
  }
  QString count(const QString& table, const QString& where = QStringLiteral("1")) {
    return query(*package, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2;").arg(table, where));
  }

  // The window-modal dialog on screen, as `T`, once it has opened: the
  // rows a dialog offers may be read on a worker first.
  template <typename T>
  static T* openDialog() {
    drainEvents();
    waitUntil([] { return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr; });
    return qobject_cast<T*>(QApplication::activeModalWidget());
  }

  std::unique_ptr<ProjectPackage> package;
  std::shared_ptr<ProjectSession> session;
};

}  // namespace zelk::testing
