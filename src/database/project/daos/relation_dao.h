#pragma once
// The directed links between two assets of a project (`asset_relations`).
// No argument checks and no transaction of its own: the relation commands
// run these inside the command bus's transaction. Removing every relation of
// a deleted asset is AssetDao::removeAssetData, not this object.
#include "database/project/tables/asset_relations.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class RelationDao {
 public:
  // Any code may build its own over the open database (the session manager
  // does); it shares the database's connection and watchers like the member.
  explicit RelationDao(ProjectDatabase& database) : m_database(database) {}

  // Lists come in the order the database returns them.
  std::vector<db::AssetRelationRow> getProjectRelations(const QString& projectId);
  std::optional<db::AssetRelationRow> getRelation(const QString& relationId);
  std::vector<db::AssetRelationRow> getOutgoingRelations(const QString& assetId);
  std::vector<db::AssetRelationRow> getIncomingRelations(const QString& assetId);
  // A plain insert of the caller's bundle (a duplicate id fails); the new
  // row's rowid.
  std::int64_t createRelation(const db::AssetRelationsCompanion& relation);
  // Rows removed: 0 for an id that does not exist.
  int deleteRelation(const QString& relationId);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
