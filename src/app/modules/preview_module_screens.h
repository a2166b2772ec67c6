#pragma once
// The builders of the preview modules' screens (cinema, game, world
// simulation, multiverse), by catalogue id.
#include "app/modules/module_catalog_entry.h"

namespace zelk {

// None for an id without a preview screen.
ModuleScreenBuilder previewModuleScreen(const char* id);

}  // namespace zelk
