#pragma once
// The relations of a project that touch a character, with the characters'
// display names, for the bible's relationship map and the worldbuilding
// board.
#include "features/relations/domain/character_relation_map_entry.h"

#include <vector>

namespace zelk {

class ProjectDatabase;

class CharacterRelationMapService {
 public:
  // In the order the relations are read; characters are read only when the
  // project has relations.
  static std::vector<CharacterRelationMapEntry> mapForProject(ProjectDatabase& database, const QString& projectId);
};

}  // namespace zelk
