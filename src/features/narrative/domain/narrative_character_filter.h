#pragma once
// The explorer character group's filter by narrative role, importance and
// point of view; an absent criterion admits any value.
#include "features/narrative/domain/narrative_assignment.h"

#include <optional>
#include <vector>

namespace zelk {

struct NarrativeCharacterFilter {
  std::optional<NarrativeRole> role;
  std::optional<NarrativeImportance> importance;
  std::optional<NarrativePov> pov;

  bool isEmpty() const { return !role && !importance && !pov; }
  // A set role must be among some assignment's roles. A set importance
  // (unspecified aside) must be some assignment's; unspecified must be
  // every assignment's, so a character without assignments passes only
  // that value. The point of view likewise.
  bool matchesCharacter(const std::vector<NarrativeAssignment>& assignments, const QString& characterId) const;

  bool operator==(const NarrativeCharacterFilter&) const = default;
};

}  // namespace zelk
