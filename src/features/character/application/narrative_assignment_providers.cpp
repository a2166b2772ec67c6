/*
 * Supplies the assignment card with the novels to choose from and with a way to read assignments.
 * The novels are filtered out of the watched asset list, while assignments come from a source that
 * a factory builds for a given database and project.
 */
#include "features/character/application/narrative_assignment_providers.h"

#include "features/assets/application/project_assets_provider.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

// Puts the repository's direct read behind the awaitable interface, so a substitute source may
// really suspend where this one does not.
class RepositorySource final : public NarrativeAssignmentSource {
 public:
  RepositorySource(ProjectDatabase& database, QString projectId) : m_repository(database, std::move(projectId)) {}

  QCoro::Task<std::optional<NarrativeAssignment>> getAssignment(QString characterId,
                                                               QString novelWorkspaceId) override {
    co_return m_repository.getAssignment(characterId, novelWorkspaceId);
  }

 private:
  NarrativeAssignmentRepository m_repository;
};

}  // namespace

QCoro::Task<std::vector<NarrativeNovelOption>> loadNarrativeNovelOptions(Ref ref) {
  std::vector<NarrativeNovelOption> options;
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  // Two different absences: no value yet from the session provider, and a value that holds a null
  // session. The asset list is watched only once both are ruled out.
  if (sessions.valueOrNull() == nullptr || !*sessions.valueOrNull()) co_return options;
  const std::vector<db::Asset> assets = co_await ref.watchFuture(projectAssetsProvider);
  for (const db::Asset& asset : assets) {
    if (asset.type() == QLatin1String("story")) options.push_back({asset.id(), asset.name()});
  }
  co_return options;
}

NarrativeAssignmentRepositoryFactory narrativeAssignmentRepositoryFactory() {
  return [](ProjectDatabase& database, QString projectId) -> std::shared_ptr<NarrativeAssignmentSource> {
    // Each call builds a new source, so nothing is shared between projects.
    return std::make_shared<RepositorySource>(database, std::move(projectId));
  };
}

}  // namespace zelk
