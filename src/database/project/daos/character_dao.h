#pragma once
// The character rows, their identity profile, reference images and the three
// scope-layer rows (one per character at most, only read and deleted here).
// No argument checks and no transaction of its own: the character deletion
// runs the removals inside its transaction.
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/character_references.h"
#include "database/project/tables/character_scope_layers.h"
#include "database/project/tables/characters.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class CharacterDao {
 public:
  explicit CharacterDao(ProjectDatabase& database) : m_database(database) {}

  std::vector<db::Character> getAllCharacters(const QString& projectId);
  std::optional<db::Character> getCharacter(const QString& assetId);

  std::optional<db::CharacterIdentityProfileRow> getIdentity(const QString& characterId);
  // Insert-or-update on character_id: an existing profile takes the present
  // columns, the absent ones keep their stored values. The profile's rowid.
  std::int64_t updateIdentity(const db::CharacterIdentityProfilesCompanion& identity);

  // Lowest priority first.
  std::vector<db::CharacterReferenceRow> getReferences(const QString& characterId);
  std::int64_t addReference(const db::CharacterReferencesCompanion& reference);
  int removeReference(const QString& referenceId);
  int removeCharacterReferences(const QString& characterId);

  // Deletes the canonical, universe-timeline and novel scope rows, in that
  // order.
  void removeCharacterScopeRows(const QString& characterId);
  std::optional<db::CharacterCanonicalScope> getCanonicalScope(const QString& characterId);
  std::optional<db::CharacterUniverseTimelineOverride> getUniverseTimelineScope(const QString& characterId);
  std::optional<db::CharacterNovelState> getNovelScope(const QString& characterId);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
