#include "features/relations/application/relation_display_service.h"

#include "database/project/enums/asset_relation_type.h"
#include "database/project/project_database.h"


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
  // Each side names its other ends in the same read, one primary-key lookup
  // per relation, so the list costs the same in a project of any size. An
  // end that no longer exists is shown by its id.
  const auto side = [this, &assetId](const QString& own, const QString& other) {
    return m_database->query(QStringLiteral("SELECT r.\"id\", r.\"relation_type\", r.\"%2\", a.\"name\" "
                                           "FROM \"asset_relations\" r LEFT JOIN \"assets\" a ON a.\"id\" = r.\"%2\" "
                                           "WHERE r.\"%1\" = ? ORDER BY r.\"rowid\"")
                                .arg(own, other),
                            {assetId});
  };
  const auto outgoing = side(QStringLiteral("source_asset_id"), QStringLiteral("target_asset_id"));
  const auto incoming = side(QStringLiteral("target_asset_id"), QStringLiteral("source_asset_id"));
  std::vector<RelationDisplayItem> items;
  items.reserve(outgoing.size() + incoming.size());
  const auto add = [&items](const sql::ResultRow& row, bool isIncoming) {
    const AssetRelationType type = parseAssetRelationType(row.at(1).text());
    const QString otherId = row.at(2).text();
    const QString name = row.at(3).isNull() ? otherId : row.at(3).text();
    items.push_back({row.at(0).text(), isIncoming ? incomingLabel(type) : toText(type), otherId, name, isIncoming});
  };
  for (const auto& row : outgoing) add(row, false);
  for (const auto& row : incoming) add(row, true);
  return items;
}

}  // namespace zelk
