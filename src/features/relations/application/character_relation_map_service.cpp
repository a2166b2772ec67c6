/*
 * Turns a project's stored relations into entries with readable names at both ends, keeping those
 * with a character on at least one end. Character names are read together up front; other ends are
 * looked up one by one when first needed.
 */
#include "features/relations/application/character_relation_map_service.h"

#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/relation_dao.h"
#include "database/project/enums/asset_relation_type.h"
#include "database/project/project_database.h"

#include <QHash>

namespace zelk {

std::vector<CharacterRelationMapEntry> CharacterRelationMapService::mapForProject(ProjectDatabase& database,
                                                                                  const QString& projectId) {
  const std::vector<db::AssetRelationRow> relations = RelationDao(database).getProjectRelations(projectId);
  if (relations.empty()) return {};
  QHash<QString, QString> names;
  for (const db::Character& character : CharacterDao(database).getAllCharacters(projectId)) {
    names.insert(character.assetId(), character.displayName());
  }
  // The other end of a character's relation (a faction, a place) goes by
  // its asset's name; only an end that no longer exists shows its id.
  AssetDao assets(database);
  // Remembers missing assets' ids as well, so each such end is read once per call.
  QHash<QString, QString> others;
  const auto nameOf = [&names, &others, &assets](const QString& id) {
    if (const auto character = names.constFind(id); character != names.constEnd()) return *character;
    if (const auto other = others.constFind(id); other != others.constEnd()) return *other;
    const std::optional<db::Asset> asset = assets.getById(id);
    const QString name = asset ? asset->name() : id;
    others.insert(id, name);
    return name;
  };
  std::vector<CharacterRelationMapEntry> entries;
  for (const db::AssetRelationRow& row : relations) {
    // Tested before nameOf(), so a dropped relation costs no asset read. Character to place stays;
    // place to faction goes.
    if (!names.contains(row.sourceAssetId()) && !names.contains(row.targetAssetId())) continue;
    // The type is parsed and written out again, so the entry carries toText()'s wording, not the
    // stored string.
    entries.push_back({row.id(), nameOf(row.sourceAssetId()), nameOf(row.targetAssetId()),
                       toText(parseAssetRelationType(row.relationType()))});
  }
  return entries;
}

}  // namespace zelk
