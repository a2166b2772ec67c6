#pragma once
// The project list's chain: the data source over the current registry
// service, the repository over it, and the project the user chose.
#include "core/domain/project_model.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>

namespace zelk {

class ProjectLocalDataSource;
class ProjectRepository;

std::shared_ptr<ProjectLocalDataSource> buildProjectLocalDataSource(Ref ref);
std::shared_ptr<ProjectRepository> buildProjectRepository(Ref ref);

// Rebuilt with the registry service, and so with the project paths.
inline const Provider<std::shared_ptr<ProjectLocalDataSource>> projectLocalDataSourceProvider{
    "projectLocalDataSourceProvider", buildProjectLocalDataSource};

inline const Provider<std::shared_ptr<ProjectRepository>> projectRepositoryProvider{"projectRepositoryProvider",
                                                                                    buildProjectRepository};

// Set by the project list, the create screen and the dashboard; reset when
// that project is deleted or moved.
inline const StateProvider<std::optional<ProjectModel>> currentProjectProvider{
    "currentProjectProvider", [](Ref) { return std::optional<ProjectModel>(); }};

}  // namespace zelk
