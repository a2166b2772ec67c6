#include "project_store/persistence/project_relocation_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/paths.h"
#include "database/sql/database_log.h"
#include "project_store/persistence/project_move_recovery.h"
#include "project_store/persistence/project_move_service.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/project_package/project_package.h"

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
  const QString source = model.localPath();
  const QString target = paths::join(destination, paths::baseName(source));
  // Already there: the load above may just have finished an interrupted
  // move of this project.
  if (paths::canonicalize(target) == paths::canonicalize(source)) co_return source;

  // The log goes with its file only when nothing else keeps it: a program
  // still reading the database at the old place would fold it there.
  auto fold = [database = ProjectPackage(projectId, source).databaseFile()] { sql::foldLogBeforeReplacing(database, QStringLiteral("move")); };
  co_await async::runOnWorker(std::move(fold));

  // From the record until it is deleted, this process's registry loads
  // leave the move to this call.
  const QString name = paths::baseName(source);
  const QString folderId = name.endsWith(ProjectPackage::kSuffix) ? name.chopped(ProjectPackage::kSuffix.size()) : name;
  const ProjectMoveRecovery::ActiveMove active(folderId);
  const QString registryFile = co_await m_registry->registryFile();
  const QString record = ProjectMoveRecovery::recordFileOf(registryFile, folderId);
  const QString moved = co_await m_mover->movePackage(destination, source, record);
  // Built outside the await: g++ 12 destroys temporaries of a co_await
  // expression twice.
  ProjectModel relocated = model.copyWith({.localPath = moved});
  co_await m_registry->upsert(std::move(relocated));
  // The marker first: a record without it proves nothing, so a crash
  // between the two leaves nothing to undo.
  ProjectMoveRecovery::consumeMoveMarkerQuietly(moved + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName,
                                                m_mover->operations());
  ProjectMoveRecovery::consumeMoveMarkerQuietly(record, m_mover->operations());
  co_return moved;
}

}  // namespace zelk
