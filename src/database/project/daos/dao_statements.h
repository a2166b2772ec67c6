#pragma once
// Statements more than one data-access object needs, written once.
#include "database/sql/expr.h"
#include "database/sql/value.h"

#include <cstdint>
#include <optional>

namespace zelk::sql {
class BundleRef;
}  // namespace zelk::sql

namespace zelk {

class ProjectDatabase;

// Insert-or-update on the bundle's primary key, then the rowid of the row it
// left behind, found by `key` (the primary-key condition). SQLite does not
// move its last-insert rowid when the conflict path updates, so that value
// would name whichever row the connection inserted last.
std::int64_t upsertReturningRowid(ProjectDatabase& database, const sql::BundleRef& bundle, const sql::Expr& key);

// A bundle slot that is present only when the optional argument is given.
template <class T>
sql::Value<T> presentIf(const std::optional<T>& value) {
  return value ? sql::Value<T>(*value) : sql::Value<T>();
}

}  // namespace zelk
