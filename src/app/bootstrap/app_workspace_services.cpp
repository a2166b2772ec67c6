#include "app/bootstrap/app_workspace_services.h"

#include "core/time/clock.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "features/character/data/character_repository.h"
#include "features/creatures/application/create_creature_service.h"
#include "features/environment/application/create_environment_service.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/novel_workspaces/application/workspace_export_service.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/production_assets/application/production_asset_creation.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/props/application/create_prop_service.h"
#include "features/wardrobe/application/create_wardrobe_service.h"
#include "features/weapon/application/create_weapon_service.h"
#include "project_store/persistence/project_session_services.h"

#include <functional>
#include <vector>

namespace zelk {

namespace {

// The session's long-lived repository; its folders lie in the open package.
WorkspaceCharacterDeletionService::DeleteOperation deleteThroughRepository(const ProjectSessionScope& scope) {
  auto repository = std::make_shared<CharacterRepository>(scope.database, scope.projectId, scope.package.root(),
                                                          SystemClock::instance());
  return {.deleteRows = [repository](const QString& characterId) { repository->deleteCharacterRows(characterId); },
          .removeFiles = [repository](QString characterId) {
            return repository->removeCharacterFolder(std::move(characterId));
          }};
}

// Files of the package's own working folders whose owner is gone, which
// an operation killed half-way left. Each sweep removes only inside the
// package (never through a link) and can itself be cut anywhere, since what
// it leaves is still an orphan for the next open. A sweep that fails leaves
// its files and the project opens all the same.
//
// The folders holding the package's exports are small and looked at here,
// before the session exists, so no export can be writing meanwhile.
void removeInterruptedExportsAtOpen(const ProjectPackage& package) {
  const std::function<void()> sweeps[] = {
      [&] { PortableProjectExporter::removeInterruptedExports(package); },
      [&] { WorkspaceExportService::removeInterruptedExports(package); },
  };
  for (const std::function<void()>& sweep : sweeps) {
    try {
      sweep();
    } catch (const std::exception&) {
      // Tried again at the next open.
    }
  }
}

QCoro::Task<void> sweepTolerantly(std::function<QCoro::Task<void>()> sweep) {
  try {
    co_await sweep();
  } catch (const std::exception&) {
    // Tried again at the next open.
  }
}

// The sweeps that grow with the project run beside the session: their file
// work on workers, their reads of rows in slices on the UI thread, each
// listing its files before it reads the rows that name them, so that what
// is made meanwhile is never taken for an orphan. They take disjoint
// folders, so they run side by side: each waits mostly on its workers.
QCoro::Task<void> removeOrphansBesideSession(ProjectPackage package, ProjectDatabase* database, async::StopFlag stop) {
  const std::function<QCoro::Task<void>()> sweeps[] = {
      [&] { return CharacterRepository::removeFoldersOfGoneCharacters(*database, package.root(), stop); },
      [&] { return AssetThumbnailImporter::removeUnnamedThumbnails(package, *database, stop); },
      [&] { return AssetPosterStore::settleUnfinishedUpdates(package.assetsDirectory(), stop); },
      [&] {
        return removeUncommittedAssetFolders(
            *database, package,
            {CreateCreatureService::assetsFolder(), CreateEnvironmentService::assetsFolder(),
             CreatePropService::assetsFolder(), CreateWardrobeService::assetsFolder(),
             CreateWeaponService::assetsFolder()},
            stop);
      },
  };
  std::vector<QCoro::Task<void>> running;
  for (const std::function<QCoro::Task<void>()>& sweep : sweeps) running.push_back(sweepTolerantly(sweep));
  for (QCoro::Task<void>& sweep : running) co_await std::move(sweep);
}

// What interrupted imports left is settled first: an import waits for it,
// and the sweeps come after it.
QCoro::Task<void> settleThenSweep(ProjectPackage package, ProjectDatabase* database, Completer<void> settled,
                                  async::StopFlag stop) {
  try {
    co_await WorkspaceImportService::settleInterruptedImports(package, *database, stop);
  } catch (...) {
    // The project goes on all the same: an import settles its own novel
    // again before it runs, and the next open settles the rest.
  }
  settled.complete();
  if (stop.raised()) co_return;
  co_await removeOrphansBesideSession(std::move(package), database, std::move(stop));
}

}  // namespace

std::unique_ptr<ProjectWorkspaceServices> createNovelWorkspaceServices(const ProjectSessionScope& scope) {
  removeInterruptedExportsAtOpen(scope.package);
  auto services =
      std::make_unique<NovelWorkspaceServices>(scope, deleteThroughRepository(scope), SystemClock::instance());
  services->runInBackground([package = scope.package, database = &scope.database,
                             settled = services->importsSettled()](async::StopFlag stop) {
    return settleThenSweep(package, database, settled, std::move(stop));
  });
  return services;
}

ProviderOverride appWorkspaceServicesOverride() {
  return projectWorkspaceServicesProvider.overrideWithValue(createNovelWorkspaceServices);
}

}  // namespace zelk
