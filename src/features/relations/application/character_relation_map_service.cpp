#include "features/relations/application/character_relation_map_service.h"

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
  std::vector<CharacterRelationMapEntry> entries;
  for (const db::AssetRelationRow& row : relations) {
    if (!names.contains(row.sourceAssetId()) && !names.contains(row.targetAssetId())) continue;
    entries.push_back({row.id(), names.value(row.sourceAssetId(), row.sourceAssetId()),
                       names.value(row.targetAssetId(), row.targetAssetId()),
                       toText(parseAssetRelationType(row.relationType()))});
  }
  return entries;
}

}  // namespace zelk
