/*
 * Wires the registry service into the data source and that into the repository; both builders
 * watch what they depend on, so a replaced lower object rebuilds those above it.
 */
#include "features/projects/application/project_providers.h"

#include "features/projects/data/project_local_data_source.h"
#include "features/projects/data/project_repository_impl.h"
#include "project_store/persistence/project_store_providers.h"

namespace zelk {

std::shared_ptr<ProjectLocalDataSource> buildProjectLocalDataSource(Ref ref) {
  return std::make_shared<ProjectLocalDataSource>(ref.watch(projectRegistryServiceProvider));
}

std::shared_ptr<ProjectRepository> buildProjectRepository(Ref ref) {
  return std::make_shared<ProjectRepositoryImpl>(ref.watch(projectLocalDataSourceProvider));
}

}  // namespace zelk
