#pragma once
// Relations read and written as `AssetRelation` values over the relation
// table's data-access object.
#include "features/relations/domain/asset_relation.h"

#include "database/project/daos/relation_dao.h"

#include <optional>

namespace zelk {

class RelationRepositoryImpl {
 public:
  explicit RelationRepositoryImpl(ProjectDatabase& database) : m_dao(database) {}

  std::optional<AssetRelation> getById(const QString& relationId);
  // Writes the relation with its creation time; its origin stays the
  // table's default, "manual".
  void create(const AssetRelation& relation);
  void remove(const QString& relationId);

 private:
  RelationDao m_dao;
};

}  // namespace zelk
