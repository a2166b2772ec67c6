#pragma once
// What the worldbuilding workspace shows of a project's world: factions,
// timeline eras, lore catalogue entries (the bible's own models), locations
// and the relations that touch a character.
#include "features/bible/domain/bible_models.h"
#include "features/environment/domain/environment_model.h"
#include "features/relations/domain/character_relation_map_entry.h"

#include <QString>

#include <cstdint>
#include <optional>
