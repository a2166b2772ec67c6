/*
 * Loads environment data for the open project through a repository made for each call. With no
 * open session the loaders return an empty result instead of an error.
 */
#include "features/environment/application/environment_workspace_providers.h"

#include "features/environment/data/environment_repository_impl.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_refresh.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

QCoro::Task<std::optional<EnvironmentModel>> loadEnvironmentWorkspace(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  EnvironmentRepositoryImpl repository(session->database(), session->manifest().projectId());
  // Awaited here rather than returning the inner task, so the local repository and session stay
  // alive until the query ends.
  co_return co_await repository.getEnvironment(assetId);
}

QCoro::Task<std::optional<EnvironmentModel>> loadEnvironmentInspector(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  // Only this loader registers for project mutations; the other two do not reload on them by
  // themselves.
  refreshOnProjectMutation(ref, session);
  EnvironmentRepositoryImpl repository(session->database(), session->manifest().projectId());
  co_return co_await repository.getEnvironment(assetId);
}

QCoro::Task<EnvironmentWorkspaceData> loadEnvironmentWorkspaceData(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return EnvironmentWorkspaceData{};
  EnvironmentRepositoryImpl repository(session->database(), session->manifest().projectId());
  co_return co_await repository.getWorkspaceData(assetId);
}

}  // namespace zelk
