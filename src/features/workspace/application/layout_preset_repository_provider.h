#pragma once
// The layout repository of the open project session: over its database
// while a session is open, the empty one otherwise. Rebuilt whenever the
// session changes.
#include "core/state/provider.h"
#include "features/workspace/domain/layout_preset_repository.h"

#include <memory>

namespace zelk {

std::shared_ptr<LayoutPresetRepository> buildLayoutPresetRepository(Ref ref);

inline const Provider<std::shared_ptr<LayoutPresetRepository>> layoutPresetRepositoryProvider{
    "layoutPresetRepositoryProvider", buildLayoutPresetRepository};

}  // namespace zelk
