#pragma once
// What the worldbuilding workspace shows of a project's world: factions,
// timeline eras, lore catalogue entries (the bible's own models), locations
// and the relations that touch a character.
#include "features/bible/domain/bible_models.h"
#include "features/environment/domain/environment_model.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zelk {

// A relation with a character at one end at least; `type` is the relation's
// snake-case label ("companion_of").
struct CharacterRelationMapEntry {
  QString relationId;
  QString sourceName;
  QString targetName;
  QString type;
  bool operator==(const CharacterRelationMapEntry& other) const = default;
};

}  // namespace zelk
