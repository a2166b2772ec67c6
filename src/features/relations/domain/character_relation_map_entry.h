#pragma once
// One edge of a project's character relationship map.
#include <QString>

namespace zelk {

// A relation with a character at one end at least. An end that is no
// character of the project is named by its asset id; `type` is the
// relation's stored name ("companion_of"), "related_to" for an unknown one.
struct CharacterRelationMapEntry {
  QString relationId;
  QString sourceName;
  QString targetName;
  QString type;
  bool operator==(const CharacterRelationMapEntry& other) const = default;
};

}  // namespace zelk
