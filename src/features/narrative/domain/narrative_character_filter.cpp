/*
 * Decides whether a character passes the filter by collecting its assignments and testing each
 * criterion against them; different criteria may be met by different assignments.
 */
#include "features/narrative/domain/narrative_character_filter.h"

#include <algorithm>

namespace zelk {

namespace {

template <typename E, typename Field>
bool matches(const std::optional<E>& wanted, const std::vector<const NarrativeAssignment*>& mine, Field field) {
  if (!wanted) return true;
  const auto has = [&](const NarrativeAssignment* assignment) { return (assignment->*field)() == *wanted; };
  // With no assignments all_of is true and any_of false, so only unspecified lets such a character
  // through.
  if (*wanted == E::unspecified) return std::all_of(mine.begin(), mine.end(), has);
  return std::any_of(mine.begin(), mine.end(), has);
}

}  // namespace

bool NarrativeCharacterFilter::matchesCharacter(const std::vector<NarrativeAssignment>& assignments,
                                                const QString& characterId) const {
  // Pointers into the caller's vector, used only during this call.
  std::vector<const NarrativeAssignment*> mine;
  for (const NarrativeAssignment& assignment : assignments) {
    if (assignment.characterId() == characterId) mine.push_back(&assignment);
  }
  if (role && std::none_of(mine.begin(), mine.end(),
                           [&](const NarrativeAssignment* assignment) { return assignment->hasRole(*role); })) {
    return false;
  }
  return matches(importance, mine, &NarrativeAssignment::importance) && matches(pov, mine, &NarrativeAssignment::pov);
}

}  // namespace zelk
