/*
 * Reads and writes a character's modes and what hangs on each of them: an identity override,
 * references and loadout entries. Modes are found through the character, the rest through the
 * mode's id, so clearing a character has to pass through its modes to reach their rows. No
 * transaction is opened here, so a caller that needs the removal to be all or nothing must supply
 * one.
 */
#include "database/project/daos/character_mode_dao.h"

#include "database/project/daos/dao_statements.h"
#include "database/project/project_database.h"

namespace zelk {

using db::CharacterLoadoutEntriesTable;
using db::CharacterModeIdentityOverridesTable;
using db::CharacterModeReferencesTable;
using db::CharacterModesTable;

std::vector<db::CharacterModeRow> CharacterModeDao::getModes(const QString& characterId) {
  return m_database.characterModes().select({
      .where = CharacterModesTable::characterId.equals(characterId),
      .orderBy = {CharacterModesTable::isDefault.desc(), CharacterModesTable::name.asc()},
  });
}

std::optional<db::CharacterModeRow> CharacterModeDao::getMode(const QString& modeId) {
  return m_database.characterModes().selectOne({.where = CharacterModesTable::id.equals(modeId)});
}

std::int64_t CharacterModeDao::insertMode(const db::CharacterModesCompanion& mode) { return m_database.insert(mode); }

std::optional<db::CharacterModeIdentityOverrideRow> CharacterModeDao::getIdentityOverride(const QString& modeId) {
  return m_database.characterModeIdentityOverrides().selectOne(
      {.where = CharacterModeIdentityOverridesTable::modeId.equals(modeId)});
}

std::int64_t CharacterModeDao::upsertIdentityOverride(
    const db::CharacterModeIdentityOverridesCompanion& identityOverride) {
  // The companion must carry modeId, because its value builds the condition that picks out the
  // mode's override.
  return upsertReturningRowid(m_database, identityOverride,
                              CharacterModeIdentityOverridesTable::modeId.equals(identityOverride.modeId.value()));
}

std::vector<db::CharacterModeReference> CharacterModeDao::getReferences(const QString& modeId) {
  return m_database.characterModeReferences().select({
      .where = CharacterModeReferencesTable::modeId.equals(modeId),
      .orderBy = {CharacterModeReferencesTable::priority.asc()},
  });
}

std::vector<db::CharacterLoadoutEntry> CharacterModeDao::getLoadout(const QString& modeId) {
  return m_database.characterLoadoutEntries().select({
      .where = CharacterLoadoutEntriesTable::modeId.equals(modeId),
      .orderBy = {CharacterLoadoutEntriesTable::sortOrder.asc()},
  });
}

std::int64_t CharacterModeDao::insertLoadoutEntry(const db::CharacterLoadoutEntriesCompanion& entry) {
  return m_database.insert(entry);
}

void CharacterModeDao::removeCharacterModes(const QString& characterId) {
  // The modes are read into a list before the first delete, so the deletes in the loop do not
  // disturb the walk. A character without modes skips the loop, and the last delete then matches
  // nothing.
  for (const db::CharacterModeRow& mode :
       m_database.characterModes().select({.where = CharacterModesTable::characterId.equals(characterId)})) {
    // These rows are matched by mode id alone, so they have to go while the mode rows can still be
    // listed; with the modes deleted first, nothing here would lead to them.
    m_database.characterLoadoutEntries().deleteWhere(CharacterLoadoutEntriesTable::modeId.equals(mode.id()));
    m_database.characterModeIdentityOverrides().deleteWhere(
        CharacterModeIdentityOverridesTable::modeId.equals(mode.id()));
    m_database.characterModeReferences().deleteWhere(CharacterModeReferencesTable::modeId.equals(mode.id()));
  }
  m_database.characterModes().deleteWhere(CharacterModesTable::characterId.equals(characterId));
}

}  // namespace zelk
