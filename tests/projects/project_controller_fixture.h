/*
 * Gives project tests a working set of providers whose files live in a temporary folder and whose
 * clock, timers, file dialogs and repository are under the test's control. Calls go from the
 * controller through the fault-injecting repository to the real one, and reading the registry
 * service directly bypasses both. The folder, clock, faults, timers and dialogs belong to the
 * fixture and outlast each container, which is what lets a restart find the earlier state. A
 * session is closed before its container is dropped.
 */
#pragma once
// A provider container over a temporary projects root with a fixed clock;
// "restarting" makes a new container over the same folders. The repository
// can be made to fail its writes or its list reads.
#include "core/state/provider_container.h"
#include "core/time/project_clock_provider.h"
#include "features/projects/application/project_controller.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/application/project_status_figures.h"
#include "features/projects/data/project_local_data_source.h"
#include "features/projects/data/project_repository_impl.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_clock.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk::testing {

// Both switches may be flipped at any point in a test, as the repository looks at them on each
// call.
struct RepositoryFaults {
  bool failWrites = false;
  bool failLists = false;
};

class FaultyProjectRepository final : public ProjectRepository {
 public:
  FaultyProjectRepository(std::shared_ptr<ProjectRepository> inner, RepositoryFaults* faults)
      : m_inner(std::move(inner)), m_faults(faults) {}
  // This is no coroutine, so with the fault set it throws at the call itself, before the inner
  // repository is reached, and not when the task is awaited. The two write methods below fail the
  // same way.
  QCoro::Task<std::vector<ProjectModel>> getProjects() override {
    if (m_faults->failLists) throw StateError(QStringLiteral("list unreadable"));
    return m_inner->getProjects();
  }
  QCoro::Task<std::optional<ProjectModel>> getProject(QString id) override { return m_inner->getProject(id); }
  QCoro::Task<void> createProject(ProjectModel project) override {
    if (m_faults->failWrites) throw StateError(QStringLiteral("registry write failed"));
    return m_inner->createProject(std::move(project));
  }
  QCoro::Task<void> updateProject(ProjectModel project) override {
    if (m_faults->failWrites) throw StateError(QStringLiteral("registry write failed"));
    return m_inner->updateProject(std::move(project));
  }
  // Deleting ignores failWrites, which covers creating and updating only.
  QCoro::Task<void> deleteProject(QString id) override { return m_inner->deleteProject(std::move(id)); }

 private:
  std::shared_ptr<ProjectRepository> m_inner;
  RepositoryFaults* m_faults;
};

class ProjectStoreTest : public ::testing::Test {
 protected:
  ProjectStoreTest() { restart(); }
  // A test may have reset the container itself, hence the check. Closing comes first because the
  // session is reached through the container.
  ~ProjectStoreTest() override {
    if (container) {
      blockingWait(container->notifier(projectSessionProvider)->closeProject());
      container.reset();
    }
  }

  QString root() const { return m_folder.path() + QStringLiteral("/Projects"); }
  // Makes the folder next to the projects root, not inside it. Asking again for the same name
  // gives the same path, so tests can call it inside an expectation.
  QString folder(const QString& name) const {
    const QString path = m_folder.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
  }

  // A new container over the same folders, as after a restart of the app.
  void restart() {
    if (container) blockingWait(container->notifier(projectSessionProvider)->closeProject());
    container.reset();
    // The override keeps a pointer to the fixture's own switches, not a copy, so a fault set after
    // this container is built still takes effect. A restart does not clear them.
    RepositoryFaults* faults = &this->faults;
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectClockProvider.overrideWithValue(&clock),
        projectStatusTimerSourceProvider.overrideWithValue(&timers),
        fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
        projectRepositoryProvider.overrideWith([faults](Ref ref) -> std::shared_ptr<ProjectRepository> {
          return std::make_shared<FaultyProjectRepository>(
              std::make_shared<ProjectRepositoryImpl>(ref.watch(projectLocalDataSourceProvider)), faults);
        }),
    });
  }

  std::shared_ptr<ProjectController> controller() { return container->notifier(projectControllerProvider); }
  std::vector<ProjectModel> listed() { return blockingWait(container->future(projectControllerProvider)); }
  // What the registry itself holds, read past the controller.
  std::vector<ProjectModel> registered() {
    return blockingWait(container->read(projectRegistryServiceProvider)->load());
  }
  // This asks the live container, so a path is worth reading again after a restart.
  QString registryFile() { return blockingWait(container->read(projectRegistryServiceProvider)->registryFile()); }
  ProjectModel create(const QString& name, const QString& location = {}) {
    return blockingWait(controller()->createProject(name, QStringLiteral("About ") + name, location));
  }
  // Names only, sorted, with hidden entries included: two snapshots can be compared as lists, and
  // a leftover dot file would show up as a difference.
  static QStringList entries(const QString& path) {
    return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
  }

  QTemporaryDir m_folder;
  FakeClock clock;
  RepositoryFaults faults;
  FakeTimerSource timers;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace zelk::testing
