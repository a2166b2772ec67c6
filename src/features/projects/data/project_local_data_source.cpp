/*
 * Serves the projects from one of two stores: the registry service when one was given, otherwise a
 * list in memory. Each operation makes that choice itself, apart from the lookup by id, which
 * builds on getProjects().
 */
#include "features/projects/data/project_local_data_source.h"

#include "project_store/persistence/project_registry_service.h"

#include <algorithm>

namespace zelk {

ProjectLocalDataSource::ProjectLocalDataSource(std::shared_ptr<ProjectRegistryService> registry,
                                               std::vector<ProjectModel> projects)
    : m_registry(std::move(registry)), m_projects(std::move(projects)) {}

QCoro::Task<std::vector<ProjectModel>> ProjectLocalDataSource::getProjects() {
  if (m_registry) co_return co_await m_registry->load();
  std::vector<ProjectModel> copy = m_projects;
  co_return copy;
}

// Searches the whole list, so with a registry each lookup is a full load. An unknown id gives an
// empty optional.
QCoro::Task<std::optional<ProjectModel>> ProjectLocalDataSource::getProject(QString id) {
  const std::vector<ProjectModel> projects = co_await getProjects();
  const auto found =
      std::find_if(projects.begin(), projects.end(), [&id](const ProjectModel& p) { return p.id() == id; });
  if (found == projects.end()) co_return std::nullopt;
  co_return *found;
}

QCoro::Task<void> ProjectLocalDataSource::upsert(ProjectModel project) {
  if (m_registry) {
    co_await m_registry->upsert(std::move(project));
    co_return;
  }
  // A known id is overwritten at its position, so the order holds; a new one goes to the end.
  const auto same = std::find_if(m_projects.begin(), m_projects.end(),
                                 [&project](const ProjectModel& p) { return p.id() == project.id(); });
  if (same != m_projects.end()) {
    *same = std::move(project);
  } else {
    m_projects.push_back(std::move(project));
  }
}

QCoro::Task<void> ProjectLocalDataSource::remove(QString id) {
  if (m_registry) {
    co_await m_registry->remove(std::move(id));
    co_return;
  }
  // An id that is not in the list removes nothing and raises no error.
  std::erase_if(m_projects, [&id](const ProjectModel& p) { return p.id() == id; });
}

}  // namespace zelk
