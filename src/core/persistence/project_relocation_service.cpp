/*
 * Moves a registered project's package to another folder and points its registry entry at the new
 * place. The registry is loaded first, the mover then shifts the files, and the entry is saved
 * with the path the mover returned. The move marker is deleted last, so an error before that step
 * leaves it in the moved package for a later registry load to act on.
 */
#include "core/persistence/project_relocation_service.h"

#include "core/errors.h"
#include "core/persistence/project_move_recovery.h"
#include "core/persistence/project_move_service.h"
#include "core/persistence/project_registry_service.h"
#include "core/project_package/project_package.h"

#include <algorithm>

namespace zelk {

ProjectRelocationService::ProjectRelocationService(ProjectRegistryService& registry, const ProjectMoveService& mover)
    : m_registry(&registry), m_mover(&mover) {}

const ProjectMoveService& ProjectRelocationService::standardMover() { return ProjectMoveService::standard(); }

QCoro::Task<QString> ProjectRelocationService::relocateProject(QString destination, QString projectId) {
  const std::vector<ProjectModel> entries = co_await m_registry->load();
  const auto entry =
      std::find_if(entries.begin(), entries.end(), [&](const ProjectModel& e) { return e.id() == projectId; });
  if (entry == entries.end()) {
    throw StateError(QStringLiteral("Project ") + projectId + QStringLiteral(" is not registered"));
  }
  const ProjectModel model = *entry;
  const QString moved = co_await m_mover->movePackage(destination, model.localPath());
  // Built outside the await: g++ 12 destroys temporaries of a co_await
  // expression twice.
  ProjectModel relocated = model.copyWith({.localPath = moved});
  co_await m_registry->upsert(std::move(relocated));
  // Must stay after the upsert: without the marker, a registry that still names the old folder
  // could not be matched to the moved package.
  ProjectMoveRecovery::consumeMoveMarkerQuietly(moved + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName);
  co_return moved;
}

}  // namespace zelk
