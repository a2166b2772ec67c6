#pragma once
// A table as a member of one database: what a database's table accessor
// returns. It knows the database it belongs to and reads and deletes rows of
// its table through that database's own operations (so watchers and open
// transactions see them as usual).
#include "database/sql/database.h"

namespace zelk::sql {

class BoundTableBase {
 public:
  BoundTableBase(Database& database, const TableSpec& spec) : m_database(&database), m_spec(&spec) {}
  virtual ~BoundTableBase() = default;
  BoundTableBase(const BoundTableBase&) = delete;
  BoundTableBase& operator=(const BoundTableBase&) = delete;

  Database& database() const { return *m_database; }
  const TableSpec& tableSpec() const { return *m_spec; }

 private:
  Database* m_database;
  const TableSpec* m_spec;
};

// Usable with `Table` only declared (as the accessors give it) for what the
// base offers; the typed reads need the table's generated header.
template <class Table>
class BoundTable final : public BoundTableBase {
 public:
  explicit BoundTable(Database& database) : BoundTableBase(database, Table::tableSpec()) {}

  // std::vector<Table::Row>
  auto select(const Query& query = {}) const { return database().template select<Table>(query); }
  // std::optional<Table::Row>
  auto selectOne(const Query& query) const { return database().template selectOne<Table>(query); }
  int deleteWhere(const Expr& where) const { return database().deleteWhere(tableSpec(), where); }
};

}  // namespace zelk::sql
