#pragma once
// What the database runs while it opens, by the schema version stored in the
// file (`PRAGMA user_version`): the creation callback for a stored 0, the
// upgrade callback for any other version that differs from the target. The
// layer then stores the target version.
#include <functional>

namespace zelk::sql {

class Database;

struct MigrationStrategy {
  std::function<void(Database& database)> onCreate{};
  std::function<void(Database& database, int from, int to)> onUpgrade{};
};

}  // namespace zelk::sql
