/*
 * Builds a character in two stages, database rows and then folders, and undoes both when either
 * fails. One fresh id ties everything together: it is the key of the asset and character rows and
 * the name of the folder, so the clean-up needs nothing else to find what was made.
 */
#include "features/character/application/create_character_service.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/character_mode_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/character_mode_identity_overrides.h"
#include "database/project/tables/character_modes.h"
#include "database/project/tables/characters.h"
#include "project_store/persistence/later_folder_flush.h"
#include "project_store/project_package/project_package.h"

#include <QStringList>

namespace zelk {

Q_LOGGING_CATEGORY(characterCreationLog, "zelk.characters.creation")

namespace {

// Relative to the character's own folder: for package root P and id X the first entry becomes
// P/assets/characters/X/references/face.
const QStringList kSubFolders{QStringLiteral("references/face"),        QStringLiteral("references/body"),
                              QStringLiteral("references/hair"),        QStringLiteral("references/poses"),
                              QStringLiteral("references/expressions"), QStringLiteral("generated"),
                              QStringLiteral("thumbnails"),             QStringLiteral("exports")};

// Deletes the dependent rows before the character and the asset they belong to, in one
// transaction, so a failure part way leaves no half-removed character. After a rolled-back
// creation there is nothing to match.
void removeRows(ProjectDatabase& database, const QString& id) {
  database.transaction([&] {
    database.characterDao().removeCharacterReferences(id);
    database.characterModeDao().removeCharacterModes(id);
    database.assetDao().removeAssetData(id);
    database.characterIdentityProfiles().deleteWhere(db::CharacterIdentityProfilesTable::characterId.equals(id));
    database.characters().deleteWhere(db::CharactersTable::assetId.equals(id));
    database.assets().deleteWhere(db::AssetsTable::id.equals(id));
  });
}

}  // namespace

QString CreateCharacterService::create(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                                       const QString& projectId) {
  // Made before the try block, because the handler needs the id and the folder to know what to
  // remove.
  const QString id = uuidV4();
  // Read once, so the asset and its mode carry the same time as both creation and update time.
  const DateTime now = m_clock.now();
  // A fresh UUID is one plain path component, so this stays in the package.
  const QString folder = paths::join(package.root(), QStringLiteral("assets/characters"), id);
  try {
    database.transaction([&] {
      database.insert(db::AssetsCompanion::insert(id, projectId, name, assetTypeName(AssetType::character), now, now));
      database.insert(db::CharactersCompanion::insert(id, projectId, name));
      // The profile row names only the character; its other columns are left to their defaults.
      database.characterDao().updateIdentity(db::CharacterIdentityProfilesCompanion::insert(id));
      const QString modeId = uuidV4();
      db::CharacterModesCompanion mode =
          db::CharacterModesCompanion::insert(modeId, projectId, id, QStringLiteral("Base Mode"), now, now);
      mode.isDefault = true;
      database.characterModeDao().insertMode(mode);
      // Keyed by the mode's id, not the character's, so it has to follow the mode row.
      database.characterModeDao().upsertIdentityOverride(db::CharacterModeIdentityOverridesCompanion::insert(modeId));
    });
    // Runs after the commit, since a database rollback could not take folders back. A failure here
    // finds the rows already stored, which is why the handler deletes them explicitly.
    QStringList folders;
    for (const QString& sub : kSubFolders) folders << paths::join(folder, sub);
    createFoldersFlushedLater(package.root(), folders);
  } catch (...) {
    // Each clean-up step has its own try block, so a failure in the first neither skips the second
    // nor replaces the error being handled.
    try {
      removeRows(database, id);
    } catch (const std::exception& error) {
      qCWarning(characterCreationLog) << "Could not remove the rows of a failed creation:" << error.what();
    }
    try {
      // When the database stage failed, the folder was never made; whatever this call throws then
      // is only logged.
      fs::removeTreeInside(package.root(), folder);
    } catch (const std::exception& error) {
      // The caller learns why the creation failed, not why tidying up did.
      qCWarning(characterCreationLog) << "Could not remove the folder of a failed creation:" << error.what();
    }
    // The inner handlers have ended by now, so this raises the creation's own error again.
    throw;
  }
  return id;
}

}  // namespace zelk
