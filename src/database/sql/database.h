#pragma once
// One connection to one SQLite file, through which every table is written.
//
// The file opens lazily, on the first statement: its folder and the file are
// created when missing, the stored schema version is read and the migration
// strategy runs, then the target version is stored. A closed database is
// never reopened. A migrated database is kept in write-ahead-log mode while
// open where the file system allows it, its log folded into the file a
// few seconds after the last commit and at the close; anything else keeps
// SQLite's defaults.
//
// Values are always bound parameters; prepared statements are cached by
// their text. Writes through the table operations (insert, insert-or-update,
// update, replace, delete) notify the watchers of the table, inside a
// transaction only once the outermost scope commits; execute() and query()
// notify nobody.
//
// One thread at a time: the thread that made the database (the UI thread
// that owns the project) uses it, and a worker only while that thread
// awaits it and touches it in no other way: the open handed to a worker
// (its migration, the session's token and the record of its log flush to
// the disk) and closeOnWorker. The record's notices go to the thread that
// made it. A coroutine that
// keeps a transaction open across an await does so through a scope held
// across waits (transaction.h): statements that other code issues meanwhile
// run in the open transaction, but their writes are kept whatever becomes of
// it. A plain scope held across an await would take them in and roll them
// back with it.
#include "database/sql/database_files.h"
#include "database/sql/expr.h"
#include "database/sql/migration_strategy.h"
#include "database/sql/result_row.h"
#include "database/sql/statement_row.h"
#include "database/sql/table_runtime.h"
#include "database/sql/table_watchers.h"
#include "database/sql/transaction.h"

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QObject;
struct sqlite3;
struct sqlite3_stmt;

namespace zelk::sql {

class FoldGate;
class IdleLogFold;
class LogFlusher;
class LogTie;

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
  // As close(), with what the close waits on the disk for (the log's last
  // flush, its fold into the file, the record of the close) on a worker:
  // the calling thread waits for none of it. Statements throw from the
  // call on; it completes once the connection and its files are let go of.
  QCoro::Task<void> closeOnWorker();
  // Whether the file is in write-ahead-log mode on this connection (false
  // where the file system gives no shared memory for the log).
  bool usesWriteAheadLog() const { return m_usesLog; }
  // How long after the last commit the log is folded into the file; takes
  // effect from the next commit.
  void setIdleLogFoldDelay(std::chrono::milliseconds delay) { m_idleFoldDelay = delay; }
  // Idle folds finished so far on this connection's file.
  int idleLogFolds() const;
  // What flushes this connection's log after its commits (log_flusher.h);
  // none where each commit flushes itself (no log, or none to hold).
  std::shared_ptr<LogFlusher> logFlusher() const { return m_flusher; }
  // Folds the log into the file now, on this thread, as the idle fold does.
  void foldLogNow();
  // The fold of this connection's log, for a fold asked for on another
  // thread (IdleLogFold::foldNow); none without a log.
  std::shared_ptr<IdleLogFold> logFold();
  // What keeps the fold's writes out of this connection's transactions
  // (fold_gate.h).
  FoldGate& foldGate() { return *m_gate; }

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
  int transactionDepth() const { return static_cast<int>(m_levels.size()); }
  // Puts the owner of the scope held across waits inside it for the entry's
  // life (see transaction.h); without such a scope the entry does nothing.
  HeldTransactionEntry enterHeldTransaction();

  TableSubscription watchTables(std::vector<QString> tables, TableUpdateCallback callback);

  // What could not be written to the record that ties this session's log
  // to the file (log_tie.h), while it cannot; empty when it is current.
  QString logRecordFailure() const;
  // `changed` is called on this connection's thread, after the event
  // loop's turn, when that changes.
  TableSubscription watchLogRecord(std::function<void()> changed);

 private:
  friend class Transaction;
  friend class HeldTransactionEntry;
  enum class State { Unopened, Opening, Open, Closed };

  // A write that other code made while the held scope waited: the statement
  // with its values, and the table to notify (null for a plain statement).
  struct KeptWrite {
    QString sql;
    std::vector<SqlValue> params;
    const char* table;
  };
  // What one open transaction level has done: the tables written, and the
  // writes of others to keep, grouped by the outermost scope of their own
  // (a group runs again atomically).
  struct Level {
    std::vector<QString> written;
    std::vector<std::vector<KeptWrite>> kept;
    // Begun by other code while the held scope waited.
    bool others = false;
  };
  struct Hold {
    std::uint64_t id;
    int depth;
    int entries = 0;
  };

  void ensureOpen();
  void openNow();
  void openHandle();
  // Finalises the statements and closes the connection, folding nothing.
  void dropHandle();
  void releaseHandle();
  // The connection let go of, with what its close still does (letGo), and
  // what the close does on this thread once that has run (afterLetGo).
  struct LetGo;
  std::shared_ptr<LetGo> letGo();
  void afterLetGo(const LetGo& connection);
  // The first statement on a file an earlier open left in write-ahead-log
  // mode fails where no shared memory can be mapped; the file is then
  // brought back to rollback mode and opened again.
  void readFirst();
  void useWriteAheadLog();
  void fallBackToRollbackMode();
  // Writes a token of this session into the file's header, and the record
  // that ties its log to it (database_log.h); kept up as the log starts over.
  void markOwnership();
  void markOwnershipInHeldLog();
  void recordLogStarted();
  void tellOfRecordFailures();
  static int walCommitted(void* database, sqlite3* handle, const char* name, int frames);
  sqlite3_stmt* prepare(const QString& sql, bool& cached);
  // Runs one statement, handing each row to `visit` (when given) until it
  // returns false. Returns the number of rows changed.
  int run(const QString& sql, const std::vector<SqlValue>& params,
          const std::function<bool(sqlite3_stmt*)>* visit = nullptr, const char* table = nullptr);
  QString selectSql(const TableSpec& table, const Query& query, std::vector<SqlValue>& params) const;
  [[noreturn]] void throwSqlite(const QString& sql);
  [[noreturn]] static void throwMoreThanOneRow(const TableSpec& table);
  void tableWritten(const char* table);

  int beginLevel(bool heldAcrossWaits = false);
  // Once the outermost scope has ended.
  void leaveFoldGate();
  // Throws StateError unless `depth` is the innermost open scope.
  void checkInnermost(int depth) const;
  void commitLevel(int depth);
  void rollbackLevel(int depth);
  void leaveHeld(std::uint64_t hold);
  bool keepsWrites() const { return m_hold && (m_hold->entries == 0 || m_rerunningKept); }
  // Runs kept writes again after a rollback undid them, each group in a
  // savepoint; a group that fails now is reported, never thrown. Inside the
  // held scope they are kept again.
  void runKeptWrites(std::vector<std::vector<KeptWrite>> groups) noexcept;

  QString m_path;
  int m_schemaVersion;
  MigrationStrategy m_migration;
  State m_state = State::Unopened;
  sqlite3* m_handle = nullptr;
  QHash<QString, sqlite3_stmt*> m_statements;
  // One entry per open transaction level.
  std::vector<Level> m_levels;
  std::optional<Hold> m_hold;
  std::uint64_t m_nextHoldId = 1;
  bool m_rerunningKept = false;
  bool m_usesLog = false;
  bool m_logUnusable = false;
  // The token this session wrote into the file; 0 while it wrote none.
  std::uint32_t m_ownerToken = 0;
  std::chrono::milliseconds m_idleFoldDelay{3000};
  std::shared_ptr<FoldGate> m_gate;
  // From before the outermost scope's BEGIN until it has ended.
  bool m_insideFoldGate = false;
  std::shared_ptr<IdleLogFold> m_idleFold;
  std::shared_ptr<LogFlusher> m_flusher;
  // Held from before the connection opens the file until after it closed it
  // (database_files.h).
  std::unique_ptr<DatabaseFiles::Connection> m_files;
  std::shared_ptr<LogTie> m_tie;
  int m_idleFoldsBefore = 0;
  std::shared_ptr<TableWatchers> m_watchers = std::make_shared<TableWatchers>();
  // Watchers of the log's record, told on the thread that made the database.
  std::shared_ptr<TableWatchers> m_recordWatchers = std::make_shared<TableWatchers>();
  std::unique_ptr<QObject> m_recordContext;
  // Whether the database still exists, for a close that resumes after it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelk::sql
