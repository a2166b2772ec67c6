#pragma once
// One connection to one SQLite file, through which every table is written.
//
// The file opens lazily, on the first statement: its folder and the file are
// created when missing, the stored schema version is read and the migration
// strategy runs, then the target version is stored. A closed database is
// never reopened. No connection setting is made: the file keeps SQLite's
// defaults.
//
// Values are always bound parameters; prepared statements are cached by
// their text. Writes through the table operations (insert, insert-or-update,
// update, replace, delete) notify the watchers of the table, inside a
// transaction only once the outermost scope commits; execute() and query()
// notify nobody.
//
// One thread only: the UI thread that owns the project. A coroutine that holds
// a transaction across an await shares it with every statement issued
// meanwhile on the same connection.
#include "database/sql/expr.h"
#include "database/sql/migration_strategy.h"
#include "database/sql/result_row.h"
#include "database/sql/statement_row.h"
#include "database/sql/table_runtime.h"
#include "database/sql/table_watchers.h"
#include "database/sql/transaction.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zelk::sql {

class Database {
 public:
  // `schemaVersion` 0 leaves the stored version alone and runs no migration.
  explicit Database(QString path, int schemaVersion = 0, MigrationStrategy migration = {});
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& path() const { return m_path; }
  int schemaVersion() const { return m_schemaVersion; }
  bool isOpen() const { return m_state == State::Open; }
  bool isClosed() const { return m_state == State::Closed; }
  // Opens now, as the first statement would.
  void open();
  // Rolls back an unfinished transaction and closes the file; later
  // statements throw StateError. Safe to call twice.
  void close();

  // A custom statement; returns the number of rows it changed.
  int execute(const QString& sql, const std::vector<SqlValue>& params = {});
  // A custom select.
  std::vector<ResultRow> query(const QString& sql, const std::vector<SqlValue>& params = {});

  // CREATE TABLE IF NOT EXISTS from the table's current definition.
  void createTable(const TableSpec& table);
  // The statement an upgrade uses to add this column.
  void addColumn(const TableSpec& table, std::size_t columnIndex);

  // Table operations. Inserts and replace check the bundle as an insert,
  // update as an update, before any SQL runs (InvalidDataException).
  // insert returns the new row's rowid.
  std::int64_t insert(const BundleRef& bundle);
  // On a primary-key conflict, sets every present column of the existing row
  // through the alias "excluded"; the others keep their stored values.
  void insertOnConflictUpdate(const BundleRef& bundle);
  // Sets the present columns of the matching rows (all rows for an empty
  // condition). A bundle with nothing present runs nothing and returns 0.
  int update(const BundleRef& bundle, const Expr& where);
  // Finds the row by the bundle's primary key and writes every present
  // non-key column; absent columns with a stored default go back to it.
  // Returns whether a row was found.
  bool replace(const BundleRef& bundle);
  int deleteWhere(const TableSpec& table, const Expr& where);
  std::vector<ResultRow> selectRows(const TableSpec& table, const Query& query = {});
  // The same select, each row handed in place to `visit` as it is stepped,
  // until `visit` returns false (the rest is never read).
  void selectEach(const TableSpec& table, const Query& query, const std::function<bool(const StatementRow&)>& visit);

  // Typed rows are built straight from the statement.
  template <class Table>
  std::vector<typename Table::Row> select(const Query& query = {}) {
    std::vector<typename Table::Row> out;
    selectEach(Table::tableSpec(), query, [&out](const StatementRow& row) {
      out.push_back(Table::readRow(row));
      return true;
    });
    return out;
  }
  // Typed rows one at a time as they are stepped, until `visit(row)`
  // returns false.
  template <class Table, class Visit>
  void selectEach(const Query& query, Visit visit) {
    selectEach(Table::tableSpec(), query, [&visit](const StatementRow& row) { return visit(Table::readRow(row)); });
  }
  // At most one row; more than one throws StateError.
  template <class Table>
  std::optional<typename Table::Row> selectOne(const Query& query) {
    std::optional<typename Table::Row> found;
    bool more = false;
    selectEach(Table::tableSpec(), query, [&found, &more](const StatementRow& row) {
      if (found) {
        more = true;
        return false;
      }
      found.emplace(Table::readRow(row));
      return true;
    });
    if (more) throwMoreThanOneRow(Table::tableSpec());
    return found;
  }
  template <class Table>
  int deleteWhere(const Expr& where) {
    return deleteWhere(Table::tableSpec(), where);
  }

  // Runs `body` in a transaction scope (a savepoint when nested): commits
  // when it returns, rolls back and rethrows when it throws.
  template <class Body>
  auto transaction(Body&& body) -> std::invoke_result_t<Body&> {
    Transaction scope(*this);
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      scope.commit();
    } else {
      auto result = body();
      scope.commit();
      return result;
    }
  }
  int transactionDepth() const { return static_cast<int>(m_pendingUpdates.size()); }

  TableSubscription watchTables(std::vector<QString> tables, TableUpdateCallback callback);

 private:
  friend class Transaction;
  enum class State { Unopened, Opening, Open, Closed };

  void ensureOpen();
  void openNow();
  void releaseHandle();
  sqlite3_stmt* prepare(const QString& sql, bool& cached);
  // Runs one statement, handing each row to `visit` (when given) until it
  // returns false. Returns the number of rows changed.
  int run(const QString& sql, const std::vector<SqlValue>& params,
          const std::function<bool(sqlite3_stmt*)>* visit = nullptr);
  QString selectSql(const TableSpec& table, const Query& query, std::vector<SqlValue>& params) const;
  [[noreturn]] void throwSqlite(const QString& sql);
  [[noreturn]] static void throwMoreThanOneRow(const TableSpec& table);
  void tableWritten(const char* table);

  int beginLevel();
  // Throws StateError unless `depth` is the innermost open scope.
  void checkInnermost(int depth) const;
  void commitLevel(int depth);
  void rollbackLevel(int depth);

  QString m_path;
  int m_schemaVersion;
  MigrationStrategy m_migration;
  State m_state = State::Unopened;
  sqlite3* m_handle = nullptr;
  QHash<QString, sqlite3_stmt*> m_statements;
  // One entry per open transaction level: tables written at that level.
  std::vector<std::vector<QString>> m_pendingUpdates;
  std::shared_ptr<TableWatchers> m_watchers = std::make_shared<TableWatchers>();
};

}  // namespace zelk::sql
