#pragma once
// A character's modes and what hangs on a mode: loadout entries, the
// identity override and the mode's references. No argument checks and no
// transaction of its own: removeCharacterModes is atomic only inside the
// caller's.
#include "database/project/tables/character_loadout_entries.h"
#include "database/project/tables/character_mode_identity_overrides.h"
#include "database/project/tables/character_mode_references.h"
#include "database/project/tables/character_modes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class CharacterModeDao {
 public:
  explicit CharacterModeDao(ProjectDatabase& database) : m_database(database) {}

  // Default modes first, then by name (case-sensitive, upper case first).
  std::vector<db::CharacterModeRow> getModes(const QString& characterId);
  std::optional<db::CharacterModeRow> getMode(const QString& modeId);
  std::int64_t insertMode(const db::CharacterModesCompanion& mode);

  std::optional<db::CharacterModeIdentityOverrideRow> getIdentityOverride(const QString& modeId);
  // Insert-or-update on mode_id; the override's rowid.
  std::int64_t upsertIdentityOverride(const db::CharacterModeIdentityOverridesCompanion& identityOverride);

  // Lowest priority first.
  std::vector<db::CharacterModeReference> getReferences(const QString& modeId);
  // By sort order.
  std::vector<db::CharacterLoadoutEntry> getLoadout(const QString& modeId);
  std::int64_t insertLoadoutEntry(const db::CharacterLoadoutEntriesCompanion& entry);

  // Each mode's loadout entries, identity override and references, then the
  // modes themselves.
  void removeCharacterModes(const QString& characterId);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
