#include "features/relations/application/relation_display_service.h"

#include "database/project/daos/relation_dao.h"
#include "database/project/enums/asset_relation_type.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"

#include <QHash>
#include <QSet>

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
  QSet<QString> others;
  for (const db::AssetRelationRow& row : outgoing) others.insert(row.targetAssetId());
  for (const db::AssetRelationRow& row : incoming) others.insert(row.sourceAssetId());
  QHash<QString, QString> names;
  if (!others.isEmpty()) {
    const std::vector<sql::SqlValue> ids(others.cbegin(), others.cend());
    for (const db::Asset& asset : m_database.assets().select({.where = db::AssetsTable::id.isIn(ids)})) {
      names.insert(asset.id(), asset.name());
    }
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
