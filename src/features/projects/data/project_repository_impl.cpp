#include "features/projects/data/project_repository_impl.h"

#include "features/projects/data/project_local_data_source.h"

namespace zelk {

ProjectRepositoryImpl::ProjectRepositoryImpl(std::shared_ptr<ProjectLocalDataSource> source)
    : m_source(std::move(source)) {}

// The source is held by each frame, so it outlives the await even when the
// repository goes first.
QCoro::Task<std::vector<ProjectModel>> ProjectRepositoryImpl::getProjects() {
  const auto source = m_source;
  co_return co_await source->getProjects();
}

QCoro::Task<std::optional<ProjectModel>> ProjectRepositoryImpl::getProject(QString id) {
  const auto source = m_source;
  co_return co_await source->getProject(std::move(id));
}

QCoro::Task<void> ProjectRepositoryImpl::createProject(ProjectModel project) {
  const auto source = m_source;
  co_await source->upsert(std::move(project));
}

QCoro::Task<void> ProjectRepositoryImpl::updateProject(ProjectModel project) {
  const auto source = m_source;
  co_await source->upsert(std::move(project));
}

QCoro::Task<void> ProjectRepositoryImpl::deleteProject(QString id) {
  const auto source = m_source;
  co_await source->remove(std::move(id));
}

}  // namespace zelk

