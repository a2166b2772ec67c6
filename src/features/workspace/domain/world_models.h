#pragma once
// What the worldbuilding workspace shows of a project's world: factions,
// timeline eras, lore catalogue entries, locations and the relations that
// touch a character.
#include "features/environment/domain/environment_model.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zelk {

struct FactionModel {
  QString assetId;
  QString projectId;
  QString name;
  QString ideology;
  bool operator==(const FactionModel& other) const = default;
};

struct TimelineEraModel {
  QString id;
  QString projectId;
  QString name;
  QString description;
  std::int64_t orderIndex = 0;
  std::optional<QString> startLabel;
  std::optional<QString> endLabel;
  QString imagePath;
  bool operator==(const TimelineEraModel& other) const = default;
};

// One entry of the lore catalogue; `kind` is "character", "environment",
// "faction", "species", "technology", "powerSystem" or "bible:" followed by
// the bible entry's type.
struct LoreEntityRef {
  QString id;
  QString name;
  QString kind;
  QString summary;
  bool operator==(const LoreEntityRef& other) const = default;
};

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
