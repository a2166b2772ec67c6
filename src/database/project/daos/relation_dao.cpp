/*
 * Finds, adds and removes asset links with single statements on one table. A link is stored once
 * with its source and its target, so the full set of links of an asset is its outgoing list
 * together with its incoming list.
 */
#include "database/project/daos/relation_dao.h"

#include "database/project/project_database.h"

namespace zelk {

using db::AssetRelationsTable;

std::vector<db::AssetRelationRow> RelationDao::getProjectRelations(const QString& projectId) {
  return m_database.assetRelations().select({.where = AssetRelationsTable::projectId.equals(projectId)});
}

std::optional<db::AssetRelationRow> RelationDao::getRelation(const QString& relationId) {
  return m_database.assetRelations().selectOne({.where = AssetRelationsTable::id.equals(relationId)});
}

// Only the source is compared. A relation from an asset to itself would appear both here and in
// the incoming list, so code that joins the two must allow for the duplicate.
std::vector<db::AssetRelationRow> RelationDao::getOutgoingRelations(const QString& assetId) {
  return m_database.assetRelations().select({.where = AssetRelationsTable::sourceAssetId.equals(assetId)});
}

std::vector<db::AssetRelationRow> RelationDao::getIncomingRelations(const QString& assetId) {
  return m_database.assetRelations().select({.where = AssetRelationsTable::targetAssetId.equals(assetId)});
}

std::int64_t RelationDao::createRelation(const db::AssetRelationsCompanion& relation) {
  return m_database.insert(relation);
}

int RelationDao::deleteRelation(const QString& relationId) {
  return m_database.assetRelations().deleteWhere(AssetRelationsTable::id.equals(relationId));
}

}  // namespace zelk
