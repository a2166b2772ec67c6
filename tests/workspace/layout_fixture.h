/*
 * Overrides three providers of a container: the project paths, the session manager and the
 * layout's save timers. Opening a project goes through that container, so its layout controller
 * works against the opened package. Stored layouts are read and written beside the app, by SQL run
 * on the package's database file.
 */
#pragma once
// Real project packages opened through the real session controller, with
// the layout's save timers under the test's hand.
#include "core/state/provider_container.h"
#include "features/workspace/application/layout_save_timers.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "projectsession/session_fixture.h"
#include "support/async/wait_until.h"
#include "support/sqlite_shell.h"

#include <memory>
#include <vector>

namespace zelk::testing {

class LayoutProjectTest : public SessionStoreTest {
 protected:
  LayoutProjectTest() : container(std::make_unique<ProviderContainer>(overrides({}))) {}

  // Appends the fixture's three overrides after the caller's own.
  std::vector<ProviderOverride> overrides(std::vector<ProviderOverride> more) {
    more.push_back(projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())));
    more.push_back(projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(setup())));
    more.push_back(layoutSaveTimerSourceProvider.overrideWithValue(&saveTimers));
    return more;
  }

  // Drains events after opening, so work the opening has queued gets its turn before the test goes
  // on.
  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
    drainEvents();
    return session;
  }

  std::shared_ptr<LayoutController> layout() { return container->notifier(layoutProvider); }

  static QString query(const ProjectPackage& package, const QString& sql) {
    return sqliteShell(package.databaseFile(), sql).trimmed();
  }
  static QString storedLayout(const ProjectPackage& package) {
    return query(
        package,
        QStringLiteral("SELECT json FROM project_layout_states WHERE project_id = '%1';").arg(package.projectId()));
  }
  // The json is placed between single quotes and must contain none.
  static void storeLayout(const ProjectPackage& package, const QString& json) {
    query(package,
          QStringLiteral("INSERT OR REPLACE INTO project_layout_states (project_id, json) VALUES ('%1', '%2');")
              .arg(package.projectId(), json));
  }

  // Declared before the container, which holds its address: built earlier, destroyed later.
  FakeTimerSource saveTimers;
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace zelk::testing
