/*
 * Joins two reads of the project's data in memory: the assignments choose who is in the cast and
 * how important they are, the characters supply names and texts. The assignments cover every novel
 * of the project, so load filters them by novel before the lookup, then sorts on prepared keys and
 * strips these off.
 */
#include "features/narrative/application/story_cast_loader.h"

#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "features/narrative/data/narrative_assignment_repository.h"

#include <QHash>

#include <algorithm>

namespace zelk {

namespace {

// Ranks are spelled out, so the cast order does not depend on the order of the enumerators.
int importanceRank(NarrativeImportance importance) {
  switch (importance) {
    case NarrativeImportance::major: return 0;
    case NarrativeImportance::supporting: return 1;
    case NarrativeImportance::minor: return 2;
    case NarrativeImportance::unspecified: return 3;
  }
  return 3;
}

}  // namespace

std::vector<StoryCastEntry> StoryCastLoader::load(const QString& novelWorkspaceId) const {
  const std::vector<NarrativeAssignment> assignments =
      NarrativeAssignmentRepository(m_database, m_projectId).listAssignments();
  const std::vector<db::Character> characters = m_database->characterDao().getAllCharacters(m_projectId);
  QHash<QString, const db::Character*> byId;
  byId.reserve(qsizetype(characters.size()));
  // The hash points into the characters vector, which is const and outlives it, so the pointers
  // stay valid.
  for (const db::Character& character : characters) byId.insert(character.assetId(), &character);

  struct Keyed {
    int rank;
    QString folded;
    StoryCastEntry entry;
  };
  std::vector<Keyed> keyed;
  for (const NarrativeAssignment& assignment : assignments) {
    if (assignment.novelWorkspaceId() != novelWorkspaceId) continue;
    const db::Character* character = byId.value(assignment.characterId());
    // An assignment can outlast its character; without this check the next lines would dereference
    // null.
    if (character == nullptr) continue;
    // Lower-casing the name once per entry spares the comparison from doing it again and again.
    keyed.push_back({importanceRank(assignment.importance()), character->displayName().toLower(),
                     StoryCastEntry{assignment.characterId(), character->displayName(), assignment,
                                    character->biography(), character->personality()}});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.folded < b.folded;
  });
  std::vector<StoryCastEntry> cast;
  cast.reserve(keyed.size());
  for (Keyed& item : keyed) cast.push_back(std::move(item.entry));
  return cast;
}

}  // namespace zelk
