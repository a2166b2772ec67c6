/*
 * Stores modes, identity overrides, references and loadouts through the project database, and
 * keeps the character's derived asset relations in step with the loadouts. Loadout changes check
 * their arguments first and then write. Setting or removing a slot changes the entries before it
 * decides which relations are still backed, all inside one transaction, so entries and relations
 * change together or not at all. The last used mode is kept apart from the mode rows, as a project
 * metadata value with one key per character.
 */
#include "features/character_mode/data/character_mode_repositories.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_mode_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/character_mode_identity_overrides.h"
#include "database/project/tables/character_modes.h"
#include "database/project/tables/project_metadata.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <set>

namespace zelk {

namespace {

using db::AssetRelationsTable;
using db::CharacterLoadoutEntriesTable;

// Marks the relations this code creates and may delete again; the same text is used for writing
// and for matching.
const QString kDerived = QStringLiteral("derived");

// For character "c1" the key is "lastMode:c1". Changing the prefix would orphan the values already
// stored in projects.
QString lastModeKey(const QString& characterId) { return QStringLiteral("lastMode:") + characterId; }

// The tags are parsed only to check them; the result carries none of them. An empty text is not
// valid JSON and throws too, while "[]" passes.
CharacterMode modeOf(const db::CharacterModeRow& row) {
  QJsonParseError error{};
  const QJsonDocument tags = QJsonDocument::fromJson(row.tagsJson().toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !tags.isArray()) {
    throw FormatException(QStringLiteral("Tags of mode %1 are not a JSON array").arg(row.id()));
  }
  return {row.id(), row.name(), row.description(), row.isDefault()};
}

// The origin is part of the condition, so a relation with the same ends and type but another
// origin is neither found nor deleted through it.
sql::Expr derivedRelationOf(const QString& characterId, const QString& assetId, const QString& type) {
  return AssetRelationsTable::sourceAssetId.equals(characterId) && AssetRelationsTable::targetAssetId.equals(assetId) &&
         AssetRelationsTable::relationType.equals(type) && AssetRelationsTable::relationOrigin.equals(kDerived);
}

}  // namespace

std::vector<CharacterMode> CharacterModeRepositoryImpl::getModes(const QString& characterId) {
  std::vector<CharacterMode> modes;
  for (const db::CharacterModeRow& row : m_database->characterModeDao().getModes(characterId)) {
    modes.push_back(modeOf(row));
  }
  return modes;
}

QString CharacterModeRepositoryImpl::createMode(const QString& characterId, const QString& name,
                                                const QString& projectId, const DateTime& now) {
  // Made before the transaction because both rows need it: the override is keyed by the mode's id.
  const QString id = uuidV4();
  m_database->transaction([&] {
    m_database->characterModeDao().insertMode(
        db::CharacterModesCompanion::insert(id, projectId, characterId, name, now, now));
    m_database->characterModeDao().upsertIdentityOverride(db::CharacterModeIdentityOverridesCompanion::insert(id));
  });
  return id;
}

std::optional<QString> CharacterModeRepositoryImpl::getLastUsedMode(const QString& characterId) {
  // No row means that no mode was ever remembered for this character in this project, which is not
  // an error.
  const std::optional<db::ProjectMetadataData> row =
      m_database->projectMetadata().selectOne({.where = db::ProjectMetadataTable::key.equals(lastModeKey(characterId))});
  if (!row) return std::nullopt;
  return row->value();
}

void CharacterModeRepositoryImpl::rememberLastUsedMode(const QString& characterId, const QString& modeId) {
  // An upsert on the key, so a later pick overwrites the earlier one instead of adding a row.
  m_database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(lastModeKey(characterId), modeId));
}

std::optional<CharacterModeIdentityOverride> CharacterModeIdentityRepository::getOverride(const QString& modeId) {
  const std::optional<db::CharacterModeIdentityOverrideRow> row =
      m_database->characterModeDao().getIdentityOverride(modeId);
  if (!row) return std::nullopt;
  return CharacterModeIdentityOverride{row->modeId(),    row->faceLock(),   row->hairLock(),  row->bodyLock(),
                                       row->colorLock(), row->outfitLock(), row->weaponLock()};
}

// Writes the whole set of locks, not a difference. To change one lock, load the override first and
// alter that value, or the locks left absent go back to being inherited.
void CharacterModeIdentityRepository::saveOverride(const CharacterModeIdentityOverride& value) {
  db::CharacterModeIdentityOverridesCompanion row = db::CharacterModeIdentityOverridesCompanion::insert(value.modeId);
  row.faceLock = value.faceLock;
  row.hairLock = value.hairLock;
  row.bodyLock = value.bodyLock;
  row.colorLock = value.colorLock;
  row.outfitLock = value.outfitLock;
  row.weaponLock = value.weaponLock;
  m_database->characterModeDao().upsertIdentityOverride(row);
}

std::vector<db::CharacterModeReference> CharacterModeReferenceRepository::getReferences(const QString& modeId) {
  return m_database->characterModeDao().getReferences(modeId);
}

void CharacterModeReferenceRepository::add(const QString& filePath, const QString& modeId) {
  m_database->insert(
      db::CharacterModeReferencesCompanion::insert(uuidV4(), modeId, QStringLiteral("custom"), filePath));
}

// An id that matches no row deletes nothing and is not reported.
void CharacterModeReferenceRepository::remove(const QString& referenceId) {
  m_database->characterModeReferences().deleteWhere(db::CharacterModeReferencesTable::id.equals(referenceId));
}

std::vector<db::CharacterLoadoutEntry> CharacterLoadoutRepositoryImpl::getLoadout(const QString& modeId) {
  return m_database->characterModeDao().getLoadout(modeId);
}

// Everything that can be refused is checked before the transaction opens. Inside it the slot is
// emptied and filled again, even when the same asset is set with another quantity, so the entry
// gets a new id each time.
void CharacterLoadoutRepositoryImpl::setSlot(const QString& assetId, const QString& modeId, long long quantity,
                                             LoadoutSlot slot) {
  // The row is needed beyond the check: its character and project ids go into the relation.
  const std::optional<db::CharacterModeRow> mode = m_database->characterModeDao().getMode(modeId);
  if (!mode) throw ArgumentError(QStringLiteral("Mode not found"));
  const std::optional<db::Asset> asset = m_database->assetDao().getById(assetId);
  if (!asset) throw ArgumentError(QStringLiteral("Asset not found"));
  if (const std::optional<QString> message = validateLoadoutQuantity(slot, quantity)) throw ArgumentError(*message);
  const QString slotText = loadoutSlotValue(slot);
  // The asset's type must equal the slot's exactly. An "armor" asset offered to the primary weapon
  // slot fails with "Asset type armor is invalid for primary_weapon".
  if (asset->type() != loadoutSlotAssetType(slot)) {
    throw ArgumentError(QStringLiteral("Asset type ") + asset->type() + QStringLiteral(" is invalid for ") + slotText);
  }
  const sql::Expr inSlot =
      CharacterLoadoutEntriesTable::modeId.equals(modeId) && CharacterLoadoutEntriesTable::slot.equals(slotText);

  m_database->transaction([&] {
    // Collected before the delete, after which the old entries could no longer be read. The asset
    // being set is left out, because it still holds the slot afterwards.
    std::set<QString> replaced;
    for (const db::CharacterLoadoutEntry& entry : m_database->characterLoadoutEntries().select({.where = inSlot})) {
      if (entry.assetId() != assetId) replaced.insert(entry.assetId());
    }
    m_database->characterLoadoutEntries().deleteWhere(inSlot);
    db::CharacterLoadoutEntriesCompanion entry =
        db::CharacterLoadoutEntriesCompanion::insert(uuidV4(), modeId, assetId, slotText);
    entry.quantity = static_cast<std::int64_t>(quantity);
    m_database->characterModeDao().insertLoadoutEntry(entry);

    // The relation follows the asset's own type, which the check above tied
    // to the slot.
    if (const std::optional<QString> type = derivedRelationType(slot)) {
      const sql::Expr existing = derivedRelationOf(mode->characterId(), assetId, *type);
      // The asset may already be held in another mode or in the other weapon slot, and then its
      // derived relation exists. Without this test each further use would add a second one.
      if (!m_database->assetRelations().selectOne({.where = existing})) {
        db::AssetRelationsCompanion relation =
            db::AssetRelationsCompanion::insert(uuidV4(), mode->characterId(), assetId, *type);
        relation.projectId = mode->projectId();
        relation.relationOrigin = kDerived;
        m_database->insert(relation);
      }
    }
    // An asset pushed out of the slot keeps no relation the character no
    // longer backs with any entry.
    for (const QString& old : replaced) dropUnheldRelation(mode->characterId(), old, slot);
  });
}

// Only the mode is checked. If the asset is not in the slot, the delete matches nothing and the
// call still succeeds.
void CharacterLoadoutRepositoryImpl::removeSlot(const QString& assetId, const QString& modeId, LoadoutSlot slot) {
  const std::optional<db::CharacterModeRow> mode = m_database->characterModeDao().getMode(modeId);
  if (!mode) throw ArgumentError(QStringLiteral("Mode not found"));
  m_database->transaction([&] {
    m_database->characterLoadoutEntries().deleteWhere(CharacterLoadoutEntriesTable::modeId.equals(modeId) &&
                                                     CharacterLoadoutEntriesTable::assetId.equals(assetId) &&
                                                     CharacterLoadoutEntriesTable::slot.equals(loadoutSlotValue(slot)));
    // Has to follow the delete, or the entry being removed would itself count as holding the
    // asset.
    dropUnheldRelation(mode->characterId(), assetId, slot);
  });
}

// Deletes the derived relation unless some entry of the character still holds the asset. Callers
// run it in their transaction, after their own deletes.
void CharacterLoadoutRepositoryImpl::dropUnheldRelation(const QString& characterId, const QString& assetId,
                                                        LoadoutSlot slot) {
  const std::optional<QString> type = derivedRelationType(slot);
  if (!type) return;
  // Looks at all modes and slots of the character, not just the slot that changed. A sword taken
  // out of mode A's primary slot keeps its "uses" relation while mode B holds it as secondary
  // weapon.
  const std::vector<sql::ResultRow> held = m_database->query(
      QStringLiteral(R"(SELECT 1 FROM "character_loadout_entries" e JOIN "character_modes" m ON m."id" = e."mode_id" )"
                     R"(WHERE e."asset_id" = ? AND m."character_id" = ? LIMIT 1)"),
      {assetId, characterId});
  if (!held.empty()) return;
  m_database->assetRelations().deleteWhere(derivedRelationOf(characterId, assetId, *type));
}

// Works on the stored slot text, which is parsed first because the quantity limit depends on the
// slot. Relations are left alone, since the asset stays where it is.
void CharacterLoadoutRepositoryImpl::updateQuantity(const QString& assetId, const QString& modeId, long long quantity,
                                                    const QString& slotText) {
  const std::optional<LoadoutSlot> slot = parseLoadoutSlot(slotText);
  if (!slot) throw ArgumentError(QStringLiteral("Unknown loadout slot: ") + slotText);
  if (const std::optional<QString> message = validateLoadoutQuantity(*slot, quantity)) throw ArgumentError(*message);
  // Only the quantity is set on the change, so the entry keeps its id, unlike with setSlot.
  db::CharacterLoadoutEntriesCompanion change;
  change.quantity = static_cast<std::int64_t>(quantity);
  const int changed = m_database->update(change, CharacterLoadoutEntriesTable::modeId.equals(modeId) &&
                                                    CharacterLoadoutEntriesTable::assetId.equals(assetId) &&
                                                    CharacterLoadoutEntriesTable::slot.equals(slotText));
  // A missing entry is an error here and is not created; filling a slot is left to setSlot.
  if (changed == 0) throw ArgumentError(QStringLiteral("Loadout entry not found for quantity update"));
}

}  // namespace zelk
