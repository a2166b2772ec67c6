#include "features/relations/application/relation_display_service.h"

#include "database/project/daos/relation_dao.h"
#include "database/project/enums/asset_relation_type.h"
#include "database/project/project_database.h"

#include <QHash>

namespace zelk {

namespace {

QString incomingLabel(AssetRelationType type) {
  switch (type) {
    case AssetRelationType::uses:
      return QStringLiteral("used by");
    case AssetRelationType::wears:
      return QStringLiteral("worn by");
    case AssetRelationType::owns:
      return QStringLiteral("owned by");
    default:
      return toText(type);
  }
}

}  // namespace

std::vector<RelationDisplayItem> RelationDisplayService::forAsset(const QString& assetId) {
  RelationDao relations(m_database);
  const std::vector<db::AssetRelationRow> outgoing = relations.getOutgoingRelations(assetId);
  const std::vector<db::AssetRelationRow> incoming = relations.getIncomingRelations(assetId);
  // Only the other ends are named, in one read, so the list costs the same in
  // a project of any size.
  QHash<QString, QString> names;
  if (!outgoing.empty() || !incoming.empty()) {
    const auto rows = m_database.query(
        QStringLiteral("SELECT \"id\", \"name\" FROM \"assets\" WHERE \"id\" IN ("
                       "SELECT \"target_asset_id\" FROM \"asset_relations\" WHERE \"source_asset_id\" = ?1 UNION "
                       "SELECT \"source_asset_id\" FROM \"asset_relations\" WHERE \"target_asset_id\" = ?1)"),
        {assetId});
    for (const auto& row : rows) names.insert(row.at(0).text(), row.at(1).text());
  }
  const auto nameOf = [&names](const QString& id) { return names.value(id, id); };

  std::vector<RelationDisplayItem> items;
  items.reserve(outgoing.size() + incoming.size());
  for (const db::AssetRelationRow& row : outgoing) {
    items.push_back({row.id(), toText(parseAssetRelationType(row.relationType())), row.targetAssetId(),
                     nameOf(row.targetAssetId()), false});
  }
  for (const db::AssetRelationRow& row : incoming) {
    items.push_back({row.id(), incomingLabel(parseAssetRelationType(row.relationType())), row.sourceAssetId(),
                     nameOf(row.sourceAssetId()), true});
  }
  return items;
}

}  // namespace zelk
