#pragma once
// Keeps the open project's selection memory in its package: when a project
// is opened, its stored memory is merged into the controller under the
// project id; from then on every change of the selection (a clear included)
// writes that project's memory back.
//
// Side effect only: it works while something watches it (the explorer and
// workspace panels do).
#include "core/state/provider.h"
#include "project_store/project_package/project_package.h"

#include <optional>
#include <variant>

namespace zelk {

// The package of the open project; none while no project is open. The
// project session replaces it, at start-up, with one that follows the open
// session.
inline const Provider<std::optional<ProjectPackage>> openProjectPackageProvider{
    "openProjectPackageProvider", [](Ref) { return std::optional<ProjectPackage>{}; }};

std::monostate keepSelectionMemory(Ref ref);

inline const Provider<std::monostate> selectionMemoryPersistenceProvider{
    "selectionMemoryPersistenceProvider", keepSelectionMemory, {.autoDispose = true}};

}  // namespace zelk
