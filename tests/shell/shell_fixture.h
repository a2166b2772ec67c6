#pragma once
// Real project packages opened through the real session controller, with a
// manager that can hold an open back, fail it, or check a passphrase.
#include "app/bootstrap/app_preferences.h"
#include "app/router/app_router.h"
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/auth/auth_providers.h"
#include "core/state/provider_container.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/poster/presentation/poster_text.h"
#include "features/projects/application/project_status_figures.h"
#include "project_store/persistence/project_locked_exception.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "projectsession/session_fixture.h"
#include "support/async/wait_until.h"
#include "support/fake_preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>

namespace zelk::testing {

class ScriptedManager final : public ProjectSessionManager {
 public:
  explicit ScriptedManager(Setup setup) : ProjectSessionManager(std::move(setup)) {}

  QCoro::Task<std::shared_ptr<ProjectSession>> open(ProjectPackage package) override {
    return openScripted(std::move(package));
  }
  QCoro::Task<bool> unlockProject(ProjectPackage package, QString passphrase) override {
    const bool right = passphrase == correctPassphrase;
    if (right) locked.remove(package.projectId());
    co_return right;
  }

  // Opens of a project listed here wait until its completer completes.
  QMap<QString, Completer<void>> holds;
  // Opens of a project listed here throw what the function makes.
  QMap<QString, std::function<std::exception_ptr()>> failures;
  // Projects refused as locked until the passphrase is given.
  QSet<QString> locked;
  QString correctPassphrase = QStringLiteral("right");
  // Every open asked of the manager, held or not, in order.
  QStringList asked;
  QStringList opened;

 private:
  QCoro::Task<std::shared_ptr<ProjectSession>> openScripted(ProjectPackage package) {
    const QString id = package.projectId();
    asked << id;
    if (holds.contains(id)) co_await holds.value(id).future();
    if (failures.contains(id)) std::rethrow_exception(failures.value(id)());
    if (locked.contains(id)) throw ProjectLockedException(id);
    opened << id;
    co_return co_await ProjectSessionManager::open(package);
  }
};

class ShellTest : public SessionStoreTest {
 protected:
  // `extra` overrides more providers of the container, for a fixture that
  // holds or fails a load.
  explicit ShellTest(std::vector<ProviderOverride> extra = {})
      : manager(std::make_shared<ScriptedManager>(setup())),
        container(std::make_unique<ProviderContainer>(withShellOverrides(std::move(extra)))) {
    AppRouterConfig config;
    config.routes = {
        AppRoute::page(QStringLiteral("/projects"), [](AppRouter&, const RouterState&) { return nullptr; })};
    config.initialLocation = QStringLiteral("/projects");
    router = std::make_unique<AppRouter>(std::move(config));
  }

  // A close still under way when the test ends would go on after the fakes
  // it uses are gone: the project is closed first, as the app does at its end.
  ~ShellTest() override { closeOpenProject(); }

  void closeOpenProject() {
    if (!container) return;
    try {
      blockingWait(container->notifier(projectSessionProvider)->closeProject());
    } catch (const std::exception&) {
      // A close the test made fail has said so to the test already.
    }
  }

  std::optional<QString> openProjectId() { return container->read(currentProjectIdProvider); }

  // A poster's synopsis, saved through the poster actions of asset
  // "story-1" as a poster view saves it.
  PosterText* posterSynopsis(QWidget* parent) {
    const auto actions = std::make_shared<PosterActions>(*container, parent, QStringLiteral("story-1"));
    return new PosterText(
        QString(), QStringLiteral("Synopsis"), PosterText::Look{.maxLines = 4},
        [actions](const QString& text) { async::launch(actions->setField(QStringLiteral("synopsis"), text)); },
        parent);
  }

  std::vector<ProviderOverride> withShellOverrides(std::vector<ProviderOverride> extra) {
    std::vector<ProviderOverride> overrides{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(manager),
        projectStatusTimerSourceProvider.overrideWithValue(&m_timers),
        openProjectPackageFromSession(),
        initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(AuthSession::offline())),
    };
    overrides.insert(overrides.end(), extra.begin(), extra.end());
    // The app's preferences, held in memory; after the extras, which the
    // container takes first.
    for (ProviderOverride& entry : appPreferencesOverrides(preferences)) overrides.push_back(std::move(entry));
    return overrides;
  }

  // Declared before the container, which reads it as it is made.
  std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
  std::shared_ptr<ScriptedManager> manager;
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<AppRouter> router;
};

}  // namespace zelk::testing
