#pragma once
// A provider container for dashboard views: a project list the test sets,
// a real session manager over temporary packages, an in-memory credential
// store and fake timers for the hero.
#include "core/security/credential_store_provider.h"
#include "core/domain/project_model.h"
#include "core/errors.h"
#include "core/images/cover_image_cache.h"
#include "core/platform/animation_preference.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/cinematic_project_hero.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/domain/project_repository.h"
#include "shell/shell_fixture.h"
#include "support/async/fake_timer_source.h"
#include "support/async/wait_until.h"
#include "support/in_memory_credential_store.h"

#include <QStringList>

namespace zelk::testing {

// The registry's list as the test sets it; a message makes reads fail.
class ListedProjects final : public ProjectRepository {
 public:
  QCoro::Task<std::vector<ProjectModel>> getProjects() override {
    if (!failure.isEmpty()) throw StateError(failure);
    // A copy: g++ 12 moves from a member named in co_return.
    std::vector<ProjectModel> copy = projects;
    co_return copy;
  }
  QCoro::Task<std::optional<ProjectModel>> getProject(QString id) override {
    for (const ProjectModel& project : projects) {
      if (project.id() == id) co_return project;
    }
    co_return std::nullopt;
  }
  QCoro::Task<void> createProject(ProjectModel project) override {
    projects.push_back(std::move(project));
    co_return;
  }
  QCoro::Task<void> updateProject(ProjectModel) override { co_return; }
  QCoro::Task<void> deleteProject(QString) override { co_return; }

  std::vector<ProjectModel> projects;
  QString failure;
};

// A project last opened `day` days into 2026 (later days are more recent).
inline ProjectModel listedProject(const QString& id, const QString& name, int day,
                                  std::optional<QString> thumbnail = std::nullopt, const QString& localPath = {},
                                  const QString& description = {}) {
  ProjectModel::Fields fields;
  fields.id = id;
  fields.name = name;
  fields.description = description;
  fields.lastOpenedAt = DateTime::utcFromFields(2026, 1, day, 9);
  fields.createdAt = fields.lastOpenedAt;
  fields.updatedAt = fields.lastOpenedAt;
  fields.localPath = localPath.isEmpty() ? QStringLiteral("/nonexistent/") + id + QStringLiteral(".zelkproject")
                                         : localPath;
  fields.thumbnailPath = std::move(thumbnail);
  return ProjectModel(fields);
}

// What the platform answers about animations in these tests; absent unless a
// test sets it (and invalidates the provider).
inline std::optional<bool> platformAnimationsOff;

class DashboardTest : public ShellTest {
 protected:
  DashboardTest() {
    platformAnimationsOff.reset();
    container = std::make_unique<ProviderContainer>(withShellOverrides({
        projectRepositoryProvider.overrideWithValue(listed),
        credentialStoreProvider.overrideWithValue(credentials),
        heroCarouselTimerSourceProvider.overrideWithValue(&heroTimers),
        dashboardClockProvider.overrideWithValue([this] { return now; }),
        platformAnimationsDisabledProvider.overrideWith(
            [](Ref) -> QCoro::Task<std::optional<bool>> { co_return platformAnimationsOff; }),
    }));
  }
  // A cover still decoding when the test ends would leave its waiting views
  // suspended for good; those that share a decode resume a turn after it.
  ~DashboardTest() override {
    waitUntil([] { return !CoverImageCache::instance().isDecoding(); });
    drainEvents();
  }

  // Where each navigation went, "go:" or "push:" first.
  DashboardNavigation recorder() {
    return {[this](const QString& location) { visited << QStringLiteral("go:") + location; },
            [this](const QString& location) { visited << QStringLiteral("push:") + location; }};
  }

  std::shared_ptr<ListedProjects> listed = std::make_shared<ListedProjects>();
  std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
  FakeTimerSource heroTimers;
  DateTime now = DateTime::utcFromFields(2026, 2, 1, 12);
  QStringList visited;
};

}  // namespace zelk::testing
