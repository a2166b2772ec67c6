/*
 * Carries out the project operations along one pattern: hold the notifier alive across
 * suspensions, fetch the repository before the first await, change package and registry, then
 * publish a freshly read list. Deleting and moving first close the project's session and also
 * clear it as the current project. Where a failed step needs undoing, the exception is stored, the
 * cleanup runs after the handler, and the exception is thrown on.
 */
#include "features/projects/application/project_controller.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/async/worker.h"
#include "core/errors.h"

#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/domain/project_repository.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_relocation_service.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_package_service.h"

namespace zelk {

// The base class is initialised before the members, so both messages are read while the parameters
// still hold their exceptions; the moves come after. Reasons "A" and "B" give "A. The project
// could not be opened again: B".
MoveNotReopenedError::MoveNotReopenedError(std::exception_ptr moveFailure, std::exception_ptr reopenFailure)
    : StateError(async::failureMessage(moveFailure) + QStringLiteral(". The project could not be opened again: ") +
                 async::failureMessage(reopenFailure)),
      m_moveFailure(std::move(moveFailure)),
      m_reopenFailure(std::move(reopenFailure)) {}

namespace {

// setCover writes names with this prefix and isOwnCoverName recognises them by it. With another
// prefix, covers stored earlier would no longer count as own and would stay on disk when replaced.
const QString kCoverPrefix = QStringLiteral("cover-");

}  // namespace

QCoro::Task<std::vector<ProjectModel>> ProjectController::build() {
  // Watched, not read, so that a new repository builds the list anew; the revision below is only
  // listened to.
  const std::shared_ptr<ProjectRepository> repository = ref().watch(projectRepositoryProvider);
  // A project opened elsewhere reorders the list in place: a rebuild would
  // pass through loading and take down what the screens over it show.
  ref().listen(projectRegistryRevisionProvider, [this](const auto&) { async::launch(refreshInPlace()); });
  co_return co_await repository->getProjects();
}

// The listener starts this without awaiting it, so the coroutine itself must keep the notifier
// alive until the read has finished.
QCoro::Task<void> ProjectController::refreshInPlace() {
  const auto alive = retain();
  co_await publish(repository());
}

std::shared_ptr<ProjectRepository> ProjectController::repository() const {
  return ref().read(projectRepositoryProvider);
}

// Takes the repository by value so that it outlives the suspension. The notifier may be disposed
// during the read, hence the check afterwards; a read that throws never reaches setData.
QCoro::Task<void> ProjectController::publish(std::shared_ptr<ProjectRepository> repository) {
  std::vector<ProjectModel> projects = co_await repository->getProjects();
  if (mounted()) setData(std::move(projects));
}

QCoro::Task<ProjectModel> ProjectController::createProject(QString name, QString description,
                                                           QString locationFolder) {
  const auto alive = retain();
  const std::shared_ptr<ProjectRepository> repository = this->repository();
  const Clock& clock = *ref().read(projectClockProvider);
  // One reading of the clock serves all three dates, so a new project starts with equal created,
  // updated and opened times.
  const DateTime now = clock.now();
  QString parent = locationFolder;
  if (parent.isEmpty()) {
    const ProjectPaths paths = ref().read(projectPathsProvider);
    parent = co_await paths.root();
  }
  const ProjectPackageService packages(parent, clock);
  // The package comes first because the model takes its id and path from it. If this throws, there
  // is no registry entry to undo.
  const ProjectPackage package = co_await packages.create(description, name);
  const ProjectModel project(ProjectModel::Fields{.id = package.projectId(),
                                                  .name = name,
                                                  .description = description,
                                                  .createdAt = now,
                                                  .updatedAt = now,
                                                  .lastOpenedAt = now,
                                                  .localPath = package.root(),
                                                  .version = kProjectVersion,
                                                  .thumbnailPath = std::nullopt,
                                                  .tags = {}});
  // Rethrown outside the handler: g++ 12 destroys the frame's locals twice
  // when a coroutine rethrows from inside one.
  std::exception_ptr failure;
  try {
    co_await repository->createProject(project);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Unregistered, the package would only be found again by a registry
    // load that admits it; nothing refers to it yet.
    fs::removeRecursiveQuietly(package.root());
    std::rethrow_exception(failure);
  }
  // The project is registered now: a failure to read the list back is
  // reported, and the package stays with its entry.
  co_await publish(repository);
  co_return project;
}

QCoro::Task<bool> ProjectController::closeIfOpen(QString projectId) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref().read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  // The order matters: first no session value at all, then a null session, then a session of
  // another project. In each case nothing is closed and the answer is false.
  if (session == nullptr || !*session || (*session)->package().projectId() != projectId) co_return false;
  const std::shared_ptr<ProjectSessionController> controller = ref().notifier(projectSessionProvider);
  co_await controller->closeProject();
  co_return true;
}

// Called after awaits, so the notifier may be gone by now. The id is compared so that a different
// project chosen in the meantime stays current.
void ProjectController::forgetCurrentProject(const QString& projectId) {
  if (!mounted()) return;
  const std::optional<ProjectModel> current = ref().read(currentProjectProvider);
  if (current && current->id() == projectId) ref().notifier(currentProjectProvider)->set(std::nullopt);
}

QCoro::Task<void> ProjectController::deleteProject(QString projectId) {
  const auto alive = retain();
  const std::shared_ptr<ProjectRepository> repository = this->repository();
  // The session is closed before the registry entry goes, and the current project is cleared only
  // once the removal succeeded; if that throws, the choice stays.
  co_await closeIfOpen(projectId);
  co_await repository->deleteProject(projectId);
  forgetCurrentProject(projectId);
  co_await publish(repository);
}

QCoro::Task<QString> ProjectController::moveProject(QString destinationParent, QString projectId) {
  const auto alive = retain();
  const std::shared_ptr<ProjectRepository> repository = this->repository();
  const std::shared_ptr<ProjectRegistryService> registry = ref().read(projectRegistryServiceProvider);
  // Taken before closing and forgetting, because the failure path below needs the model to restore
  // the choice.
  const std::optional<ProjectModel> current = ref().read(currentProjectProvider);
  const bool wasOpen = co_await closeIfOpen(projectId);
  forgetCurrentProject(projectId);
  ProjectRelocationService relocation(*registry);
  QString folder;
  std::exception_ptr failure;
  try {
    folder = co_await relocation.relocateProject(destinationParent, projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  // Publishing stands outside the try: when the move worked and only reading the list fails, that
  // error goes to the caller and the project is not treated as unmoved.
  if (!failure) {
    co_await publish(repository);
    co_return folder;
  }
  // Nothing moved, or the move was put back: the project is where it was,
  // and the user goes on in it as before.
  if (!mounted()) std::rethrow_exception(failure);
  if (current && current->id() == projectId) ref().notifier(currentProjectProvider)->set(current);
  // A project that was closed before the move needs no reopening, so its failure is raised at
  // once.
  if (!wasOpen) std::rethrow_exception(failure);
  const std::shared_ptr<ProjectSessionController> sessions = ref().notifier(projectSessionProvider);
  std::exception_ptr reopenFailure;
  try {
    co_await sessions->openProject(projectId);
  } catch (...) {
    reopenFailure = std::current_exception();
  }
  // With the project open again the caller sees just the move's reason; the joined error is for
  // the case where both steps failed.
  if (!reopenFailure) std::rethrow_exception(failure);
  throw MoveNotReopenedError(failure, reopenFailure);
}

// "cover-17.png" passes; "art/cover-17.png" fails on the prefix and "cover-1/../a.png" on the
// slash. Both separators are refused on every platform, so an accepted name joined to the package
// root stays directly inside it.
bool ProjectController::isOwnCoverName(const QString& thumbnailPath) {
  return thumbnailPath.startsWith(kCoverPrefix) && !thumbnailPath.contains(QLatin1Char('/')) &&
         !thumbnailPath.contains(QLatin1Char('\\'));
}

// Copies the new picture, then records it, then deletes the old one. In this order the registry
// names the old file until the new one is in place, and a failure midway does not cost the project
// its previous cover.
QCoro::Task<void> ProjectController::setCover(QString projectId, QString imageFile) {
  const auto alive = retain();
  const std::shared_ptr<ProjectRepository> repository = this->repository();
  const Clock& clock = *ref().read(projectClockProvider);
  const std::optional<ProjectModel> project = co_await repository->getProject(projectId);
  if (!project) {
    throw StateError(QStringLiteral("Project ") + projectId + QStringLiteral(" is not in the registry."));
  }
  const DateTime now = clock.now();
  // At millisecond 1700000000000, "Photo.PNG" becomes "cover-1700000000000.png".
  const QString name =
      kCoverPrefix + QString::number(now.millisecondsSinceEpoch()) + paths::extension(imageFile).toLower();
  const QString cover = paths::join(project->localPath(), name);
  // Empty when the project has no cover yet. An empty optional equals no name, so the comparison
  // below is then false and the final cleanup is skipped.
  const std::optional<QString> previous = project->thumbnailPath();
  // A second cover within the same millisecond replaces the first in place.
  const bool replacesPrevious = previous == name;
  // A link at the cover's name would take the copy out of the package. The
  // copy grows with the picture and flushes: on a worker.
  auto copy = [root = project->localPath(), imageFile, cover] { fs::copyFileInside(root, imageFile, cover); };
  // The lambda owns copies of its three paths, so the worker does not reach into this coroutine's
  // frame. A failed copy throws here, before the registry is touched.
  co_await async::runOnWorker(std::move(copy));
  // Built outside the await: g++ 12 destroys a temporary of a co_await
  // expression twice.
  const ProjectModel updated = project->copyWith({.thumbnailPath = name, .updatedAt = now});
  std::exception_ptr failure;
  try {
    co_await repository->updateProject(updated);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // If both names are equal, the file just written is also the one the registry still points to,
    // so it has to stay.
    if (!replacesPrevious) fs::removeFileInsideQuietly(project->localPath(), cover);
    std::rethrow_exception(failure);
  }
  if (previous && !replacesPrevious && isOwnCoverName(*previous)) {
    const QString old = paths::join(project->localPath(), *previous);
    // A folder can carry a matching name too; it is left alone.
    if (!fs::isFolderInside(project->localPath(), old)) fs::removeFileInside(project->localPath(), old);
  }
  co_await publish(repository);
}

}  // namespace zelk
