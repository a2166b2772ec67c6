/*
 * Loads what the inspector column shows, through coroutines that share one opening sequence. Each
 * loader takes the open session from inspectorSession, returns an empty result without one, and
 * registers a refresh on project mutations before it reads the database. The character loaders
 * then check ownership through ownAsset, while the weapon and wardrobe loaders compare the project
 * id of their own rows. The character details alone also wait for the snapshot list.
 */
#include "features/inspector/application/inspector_providers.h"

#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/relation_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"
#include "features/inspector/domain/inspector_format.h"
#include "features/project_resilience/application/project_version_control_service.h"
#include "project_store/persistence/project_mutation_refresh.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

// The project's row of an asset id; none for a row of another project.
std::optional<db::Asset> ownAsset(ProjectSession& session, const QString& assetId) {
  std::optional<db::Asset> row = session.database().assetDao().getById(assetId);
  // An id can name an existing row of another project. That case returns none as well, so callers
  // handle a foreign id just like an unknown one.
  if (row && row->projectId() != session.manifest().projectId()) return std::nullopt;
  return row;
}

}  // namespace

// Goes through watch, so a loader that calls this depends on the session provider. The returned
// copy shares ownership, which keeps the session alive in a loader across a co_await.
std::shared_ptr<ProjectSession> inspectorSession(Ref ref) {
  const auto value = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  return session ? *session : nullptr;
}

QCoro::Task<CharacterInspectorDetails> loadCharacterInspectorDetails(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return CharacterInspectorDetails{};
  // Registered before the row lookup, so an asset that is not found now is still looked up again
  // after a later change.
  refreshOnProjectMutation(ref, session);
  const std::optional<db::Asset> row = ownAsset(*session, assetId);
  if (!row) co_return CharacterInspectorDetails{};
  // Initialised by position, so this line depends on the member order of the struct. The last
  // three values are placeholders for the tags, the reference count and the version labels filled
  // in below.
  CharacterInspectorDetails details{row->name(), row->version(), row->createdAt(), row->updatedAt(), {}, 0, {}};
  details.tags = session->database().assetDao().getTags(assetId);
  details.referenceCount = static_cast<int>(session->database().characterDao().getReferences(assetId).size());
  const ProjectVersionControlService versions(session->package());
  const std::vector<ProjectSnapshot> snapshots = co_await versions.listSnapshots();
  // listSnapshots takes no asset id, so the filter on type and id happens here. Labels are
  // appended as they arrive and nothing sorts them, so the newest-first order of versionLabels
  // rests on the order of that list.
  for (const ProjectSnapshot& snapshot : snapshots) {
    if (snapshot.assetType == QStringLiteral("character") && snapshot.assetId == assetId) {
      details.versionLabels.push_back(snapshot.label);
    }
  }
  co_return details;
}

QCoro::Task<std::optional<QString>> loadCharacterInspectorName(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return std::nullopt;
  refreshOnProjectMutation(ref, session);
  const std::optional<db::Asset> row = ownAsset(*session, assetId);
  if (!row) co_return std::nullopt;
  co_return row->name();
}

QCoro::Task<std::optional<WeaponInspectorData>> loadWeaponInspector(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return std::nullopt;
  refreshOnProjectMutation(ref, session);
  WeaponDao& weapons = session->database().weaponDao();
  const std::optional<db::Weapon> weapon = weapons.getWeapon(assetId);
  if (!weapon || weapon->projectId() != session->manifest().projectId()) co_return std::nullopt;
  // Stays "—" when no variant is marked as default. If several are, the first one returned wins.
  QString variant = kMissingValue;
  for (const db::WeaponVariant& row : weapons.getVariants(assetId)) {
    if (row.isDefault()) {
      variant = row.name();
      break;
    }
  }
  co_return WeaponInspectorData{weapon->name(),       weapon->weaponType(), weapon->primaryMaterial(),
                                weaponLengthText(weapon->lengthMm()), weapon->energyType(), weapon->coreType(),
                                variant};
}

QCoro::Task<std::optional<WardrobeInspectorData>> loadWardrobeInspector(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return std::nullopt;
  refreshOnProjectMutation(ref, session);
  WardrobeDao& wardrobes = session->database().wardrobeDao();
  const std::optional<db::Wardrobe> wardrobe = wardrobes.getWardrobe(assetId);
  if (!wardrobe || wardrobe->projectId() != session->manifest().projectId()) co_return std::nullopt;
  WardrobeInspectorData data{wardrobe->name(), wardrobe->category(), wardrobe->primaryMaterial(),
                             wardrobe->fabric(), wardrobe->fit(), wardrobe->style(), {}, 0};
  for (const db::WardrobeVariant& variant : wardrobes.getVariants(assetId)) data.variantNames.push_back(variant.name());
  // Counts the relations that point at this wardrobe, not those that start from it.
  data.incomingRelationCount = static_cast<int>(session->database().relationDao().getIncomingRelations(assetId).size());
  co_return data;
}

QCoro::Task<std::vector<RelationDisplayItem>> loadRelationDisplay(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return std::vector<RelationDisplayItem>{};
  refreshOnProjectMutation(ref, session);
  co_return RelationDisplayService(session->database()).forAsset(assetId);
}

}  // namespace zelk
