#include "app/bootstrap/app_workspace_services.h"

#include "core/time/clock.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "features/character/data/character_repository.h"
#include "features/creatures/application/create_creature_service.h"
#include "features/environment/application/create_environment_service.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/production_assets/application/production_asset_creation.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/props/application/create_prop_service.h"
#include "features/wardrobe/application/create_wardrobe_service.h"
#include "features/weapon/application/create_weapon_service.h"
#include "project_store/persistence/project_session_services.h"

#include <functional>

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
// an operation killed half-way left: each sweep reads what it needs before
// it removes anything, removes only inside the package (never through a
// link) and can itself be cut anywhere, since what it leaves is still an
// orphan for the next open. A sweep that fails leaves its files and the
// project opens all the same.
void removeOrphansAtOpen(const ProjectSessionScope& scope) {
  const std::function<void()> sweeps[] = {
      [&] { CharacterRepository::removeFoldersOfGoneCharacters(scope.database, scope.package.root()); },
      [&] { AssetThumbnailImporter::removeUnnamedThumbnails(scope.package, scope.database); },
      [&] { AssetPosterStore::removeUnnamedPictures(scope.package.assetsDirectory()); },
      [&] {
        for (const QString& folder : {CreateCreatureService::assetsFolder(), CreateEnvironmentService::assetsFolder(),
                                      CreatePropService::assetsFolder(), CreateWardrobeService::assetsFolder(),
                                      CreateWeaponService::assetsFolder()}) {
          removeUncommittedAssetFolders(scope.database, scope.package, folder);
        }
      },
      [&] { PortableProjectExporter::removeInterruptedExports(scope.package); },
  };
  for (const std::function<void()>& sweep : sweeps) {
    try {
      sweep();
    } catch (const std::exception&) {
      // Tried again at the next open.
    }
  }
}

}  // namespace

std::unique_ptr<ProjectWorkspaceServices> createNovelWorkspaceServices(const ProjectSessionScope& scope) {
  try {
    WorkspaceImportService::settleInterruptedImports(scope.package, scope.database);
  } catch (const std::exception&) {
    // The project opens all the same: an import settles its own novel again
    // before it runs.
  }
  removeOrphansAtOpen(scope);
  return std::make_unique<NovelWorkspaceServices>(scope, deleteThroughRepository(scope), SystemClock::instance());
}

ProviderOverride appWorkspaceServicesOverride() {
  return projectWorkspaceServicesProvider.overrideWithValue(createNovelWorkspaceServices);
}

}  // namespace zelk
