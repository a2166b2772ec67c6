/*
 * Turns each character operation into statements on the project database, with rows picked by
 * character, except that a single reference is removed by its own id. Lookups of one row give an
 * empty optional when there is none. The identity profile is written by an upsert and references
 * by a plain insert, while the scope rows are read or deleted one table at a time.
 */
#include "database/project/daos/character_dao.h"

#include "database/project/daos/dao_statements.h"
#include "database/project/project_database.h"

namespace zelk {

using db::CharacterCanonicalScopesTable;
using db::CharacterIdentityProfilesTable;
using db::CharacterNovelStatesTable;
using db::CharacterReferencesTable;
using db::CharactersTable;
using db::CharacterUniverseTimelineOverridesTable;

std::vector<db::Character> CharacterDao::getAllCharacters(const QString& projectId) {
  // No order is requested, so callers that need a stable one must sort the result themselves.
  return m_database.characters().select({.where = CharactersTable::projectId.equals(projectId)});
}

std::optional<db::Character> CharacterDao::getCharacter(const QString& assetId) {
  return m_database.characters().selectOne({.where = CharactersTable::assetId.equals(assetId)});
}

std::optional<db::CharacterIdentityProfileRow> CharacterDao::getIdentity(const QString& characterId) {
  return m_database.characterIdentityProfiles().selectOne(
      {.where = CharacterIdentityProfilesTable::characterId.equals(characterId)});
}

std::int64_t CharacterDao::updateIdentity(const db::CharacterIdentityProfilesCompanion& identity) {
  // The companion must carry characterId, since its value builds the condition that picks out this
  // character's profile.
  return upsertReturningRowid(m_database, identity,
                              CharacterIdentityProfilesTable::characterId.equals(identity.characterId.value()));
}

std::vector<db::CharacterReferenceRow> CharacterDao::getReferences(const QString& characterId) {
  return m_database.characterReferences().select({
      .where = CharacterReferencesTable::characterId.equals(characterId),
      .orderBy = {CharacterReferencesTable::priority.asc()},
  });
}

std::int64_t CharacterDao::addReference(const db::CharacterReferencesCompanion& reference) {
  // Unlike updateIdentity, this does not merge into a stored row; each call adds a new reference
  // or fails.
  return m_database.insert(reference);
}

int CharacterDao::removeReference(const QString& referenceId) {
  return m_database.characterReferences().deleteWhere(CharacterReferencesTable::id.equals(referenceId));
}

int CharacterDao::removeCharacterReferences(const QString& characterId) {
  return m_database.characterReferences().deleteWhere(CharacterReferencesTable::characterId.equals(characterId));
}

void CharacterDao::removeCharacterScopeRows(const QString& characterId) {
  // The three deletes are separate statements. If the second fails, the first stays in effect
  // unless the caller's transaction rolls it back. A character without a row in one of the tables
  // is no error, as that delete matches nothing.
  m_database.characterCanonicalScopes().deleteWhere(CharacterCanonicalScopesTable::characterId.equals(characterId));
  m_database.characterUniverseTimelineOverrides().deleteWhere(
      CharacterUniverseTimelineOverridesTable::characterId.equals(characterId));
  m_database.characterNovelStates().deleteWhere(CharacterNovelStatesTable::characterId.equals(characterId));
}

std::optional<db::CharacterCanonicalScope> CharacterDao::getCanonicalScope(const QString& characterId) {
  // Having at most one row per character is what lets this and the next two lookups do without an
  // order; with several rows, the one returned would be arbitrary.
  return m_database.characterCanonicalScopes().selectOne(
      {.where = CharacterCanonicalScopesTable::characterId.equals(characterId)});
}

std::optional<db::CharacterUniverseTimelineOverride> CharacterDao::getUniverseTimelineScope(
    const QString& characterId) {
  return m_database.characterUniverseTimelineOverrides().selectOne(
      {.where = CharacterUniverseTimelineOverridesTable::characterId.equals(characterId)});
}

std::optional<db::CharacterNovelState> CharacterDao::getNovelScope(const QString& characterId) {
  return m_database.characterNovelStates().selectOne(
      {.where = CharacterNovelStatesTable::characterId.equals(characterId)});
}

}  // namespace zelk
