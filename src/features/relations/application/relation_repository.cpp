/*
 * Translates between relation table rows and AssetRelation values; the relation type crosses as
 * text, through toText on writing and parseAssetRelationType on reading.
 */
#include "features/relations/application/relation_repository.h"

namespace zelk {

std::optional<AssetRelation> RelationRepositoryImpl::getById(const QString& relationId) {
  const std::optional<db::AssetRelationRow> row = m_dao.getRelation(relationId);
  if (!row) return std::nullopt;
  return AssetRelation{row->id(),
                       row->projectId(),
                       row->sourceAssetId(),
                       row->targetAssetId(),
                       parseAssetRelationType(row->relationType()),
                       row->createdAt(),
                       row->relationOrigin()};
}

void RelationRepositoryImpl::create(const AssetRelation& relation) {
  db::AssetRelationsCompanion row = db::AssetRelationsCompanion::insert(
      relation.id, relation.sourceAssetId, relation.targetAssetId, toText(relation.type));
  // insert() takes four values and these three are set on top. The origin is copied as given, so a
  // "derived" relation that is deleted and created again stays "derived".
  row.projectId = relation.projectId;
  row.createdAt = relation.createdAt;
  row.relationOrigin = relation.origin;
  m_dao.createRelation(row);
}

void RelationRepositoryImpl::remove(const QString& relationId) { m_dao.deleteRelation(relationId); }

}  // namespace zelk
