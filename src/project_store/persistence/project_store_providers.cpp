/*
 * Builds the project store's values in a chain, each step watching the one before, so a finished
 * load of the custom storage store reaches the paths and then the registry service.
 */
#include "project_store/persistence/project_store_providers.h"

#include "core/platform/drive_space_reader.h"
#include "core/platform/well_known_folders.h"
#include "core/time/clock.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/storage_location_registry_resolver.h"

namespace zelk {

namespace {

const WellKnownFolders& folders() {
  static const StandardWellKnownFolders instance;
  return instance;
}

}  // namespace

QCoro::Task<std::shared_ptr<CustomStorageLocationStore>> loadCustomStorageStore(Ref) {
  // Built without a custom store because this task is what loads it; watching projectPathsProvider
  // here would close a circle.
  const ProjectPaths plain(folders());
  const QString legacyFile = co_await plain.rootDirectoryFile();
  const QString file = co_await StorageLocationRegistryResolver::resolve(folders().applicationSupport(), legacyFile);
  co_return std::make_shared<CustomStorageLocationStore>(file, PlatformDriveSpaceReader::instance());
}

ProjectPaths buildProjectPaths(Ref ref) {
  const AsyncValue<std::shared_ptr<CustomStorageLocationStore>> store = ref.watch(customStorageStoreProvider);
  // A failed load is handled like one still running: the paths are built without a custom store.
  const auto* value = store.isError() ? nullptr : store.valueOrNull();
  return ProjectPaths(folders(), value != nullptr ? *value : nullptr);
}

std::shared_ptr<ProjectRegistryService> buildProjectRegistryService(Ref ref) {
  return std::make_shared<ProjectRegistryService>(ref.watch(projectPathsProvider), SystemClock::instance());
}

}  // namespace zelk
