#pragma once
// The relations of one asset as a list shows them: its outgoing relations
// first, then its incoming ones, each with the other asset's name.
#include "database/project/project_database_handle.h"
#include <QString>

#include <vector>

namespace zelk {

class ProjectDatabase;

struct RelationDisplayItem {
  QString relationId;
  QString label;
  QString otherAssetId;
  QString otherAssetName;
  bool incoming = false;

  bool operator==(const RelationDisplayItem& other) const = default;
};

class RelationDisplayService {
 public:
  explicit RelationDisplayService(ProjectDatabase& database) : m_database(database) {}

  // Outgoing items are labelled with the type's wire name; incoming ones read
  // "used by", "worn by" or "owned by" for uses, wears and owns. An asset
  // without a row is named by its id.
  std::vector<RelationDisplayItem> forAsset(const QString& assetId);

 private:
  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
