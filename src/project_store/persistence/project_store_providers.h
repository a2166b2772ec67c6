#pragma once
// The app-wide project store: the custom storage store, the project paths
// over it and the registry over those paths. None is disposed on its own.
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "project_store/persistence/project_paths.h"

#include <memory>

namespace zelk {

class CustomStorageLocationStore;
class ProjectRegistryService;

QCoro::Task<std::shared_ptr<CustomStorageLocationStore>> loadCustomStorageStore(Ref ref);
ProjectPaths buildProjectPaths(Ref ref);
std::shared_ptr<ProjectRegistryService> buildProjectRegistryService(Ref ref);

// Computed once: `storage_locations.json` in the application-support
// folder, brought over from its legacy place when needed.
inline const FutureProvider<std::shared_ptr<CustomStorageLocationStore>> customStorageStoreProvider{
    "customStorageStoreProvider", loadCustomStorageStore};

// Without a custom store until that provider has one; rebuilt once it has.
inline const Provider<ProjectPaths> projectPathsProvider{"projectPathsProvider", buildProjectPaths};

// A new service (and so a new write lock) whenever the paths change.
inline const Provider<std::shared_ptr<ProjectRegistryService>> projectRegistryServiceProvider{
    "projectRegistryServiceProvider", buildProjectRegistryService};

// Counts changes to the registry made outside the project list's own
// operations (an open's lastOpenedAt), so the list reads it again.
inline const StateProvider<int> projectRegistryRevisionProvider{"projectRegistryRevisionProvider",
                                                                [](Ref) { return 0; }};

// Where edits an end that could not wait kept are recorded (KeptEdits); the
// app sets it to a folder of its own, and without one nothing is recorded.
inline const Provider<QString> keptEditsFolderProvider{"keptEditsFolderProvider", [](Ref) { return QString(); }};

}  // namespace zelk
