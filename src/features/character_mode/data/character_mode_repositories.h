#pragma once
// Modes, their identity overrides, references and loadouts, written
// straight to the open project's database: none of it is a command, so
// nothing here can be undone. Each repository is short-lived and holds only
// the database; everything runs on the UI thread's connection.
#include "database/project/project_database_handle.h"
#include "core/time/clock.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/character_loadout_entries.h"
#include "database/project/tables/character_mode_references.h"
#include "features/character_mode/domain/character_mode_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class CharacterModeRepositoryImpl {
 public:
  explicit CharacterModeRepositoryImpl(ProjectDatabase& database) : m_database(database) {}

  // Default modes first, then by name in the database's plain order. A row
  // whose tags are not a JSON array fails the whole list.
  std::vector<CharacterMode> getModes(const QString& characterId);
  // The mode and its all-inheriting override in one transaction; the new id.
  QString createMode(const QString& characterId, const QString& name, const QString& projectId, const DateTime& now);
  // Returned whether or not that mode still exists.
  std::optional<QString> getLastUsedMode(const QString& characterId);
  void rememberLastUsedMode(const QString& characterId, const QString& modeId);

 private:
  ProjectDatabaseHandle m_database;
};

class CharacterModeIdentityRepository {
 public:
  explicit CharacterModeIdentityRepository(ProjectDatabase& database) : m_database(database) {}
  std::optional<CharacterModeIdentityOverride> getOverride(const QString& modeId);
  // All seven columns from the value; absent locks are written as NULL.
  void saveOverride(const CharacterModeIdentityOverride& value);

 private:
  ProjectDatabaseHandle m_database;
};

class CharacterModeReferenceRepository {
 public:
  explicit CharacterModeReferenceRepository(ProjectDatabase& database) : m_database(database) {}
  std::vector<db::CharacterModeReference> getReferences(const QString& modeId);
  // The path is stored as typed; no file is looked at.
  void add(const QString& filePath, const QString& modeId);
  void remove(const QString& referenceId);

 private:
  ProjectDatabaseHandle m_database;
};

// Keeps one derived "uses" or "wears" relation from the character to each
// weapon or wardrobe asset that some mode of it holds. Relations of any other
// origin are never touched. Argument faults are ArgumentErrors raised before
// anything is written.
class CharacterLoadoutRepositoryImpl {
 public:
  explicit CharacterLoadoutRepositoryImpl(ProjectDatabase& database) : m_database(database) {}

  std::vector<db::CharacterLoadoutEntry> getLoadout(const QString& modeId);
  // Replaces whatever the slot held; a replaced asset loses its derived
  // relation when no mode of the character holds it any more. One
  // transaction.
  void setSlot(const QString& assetId, const QString& modeId, long long quantity, LoadoutSlot slot);
  // One transaction.
  void removeSlot(const QString& assetId, const QString& modeId, LoadoutSlot slot);
  void updateQuantity(const QString& assetId, const QString& modeId, long long quantity, const QString& slotText);

 private:
  void dropUnheldRelation(const QString& characterId, const QString& assetId, LoadoutSlot slot);

  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
