#include "database/sql/database.h"

#include "core/diagnostics/error_hooks.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/sql/database_log.h"
#include "database/sql/fold_gate.h"
#include "database/sql/idle_log_fold.h"
#include "database/sql/log_flusher.h"
#include "database/sql/log_tie.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace zelk::sql {

namespace {

// Distinct statement texts are few (one per table operation and column set);
// the bound keeps a run-away caller from growing the cache for ever.
constexpr qsizetype kStatementCacheLimit = 512;

QString quoted(const char* identifier) { return quoteIdentifier(QLatin1String(identifier)); }

QString placeholders(std::size_t count) {
  QString text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  return text;
}

void appendWhere(QString& sql, std::vector<SqlValue>& params, const Expr& where) {
  if (where.isEmpty()) return;
  sql += QStringLiteral(" WHERE ") + where.sql();
  params.insert(params.end(), where.params().begin(), where.params().end());
}

void addUnique(std::vector<QString>& tables, const QString& table) {
  if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
}

constexpr int kBusyTimeoutMs = 5000;

// The one name the log's record is watched under.
const QString kLogRecord = QStringLiteral("log record");

// Without a connection SQLite cannot be asked; a query, or a pragma that
// sets nothing, only reads. Anything else counts as a write.
bool isReadingStatement(const QString& sql) {
  const QString text = sql.trimmed();
  if (text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) return true;
  return text.startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive) && !text.contains(QLatin1Char('='));
}

bool isSpecialPath(const QString& path) {
  return path.isEmpty() || path == QStringLiteral(":memory:") || path.startsWith(QStringLiteral("file:"));
}

}  // namespace

Database::Database(QString path, int schemaVersion, MigrationStrategy migration)
    : m_path(std::move(path)),
      m_schemaVersion(schemaVersion),
      m_migration(std::move(migration)),
      m_gate(std::make_shared<FoldGate>()) {
  // The owner's thread, this one, is told of the record's changes whichever
  // thread opens the file.
  if (m_schemaVersion > 0 && QCoreApplication::instance() != nullptr) m_recordContext = std::make_unique<QObject>();
}

Database::~Database() { close(); }

void Database::open() { ensureOpen(); }

void Database::ensureOpen() {
  switch (m_state) {
    case State::Open:
    case State::Opening: return;  // statements of the migration itself run while opening
    case State::Closed: throw DatabaseClosedException(m_path, false);
    case State::Unopened: openNow(); return;
  }
}

void Database::openNow() {
  m_state = State::Opening;
  try {
    if (!isSpecialPath(m_path)) {
      fs::createDirectories(QFileInfo(m_path).absolutePath());
      // SQLite writes its log and journal through whatever stands at their
      // names; checked before the first byte goes in.
      refuseUnsafeSideFiles(m_path);
    }
    openHandle();
    if (!isSpecialPath(m_path)) readFirst();
    if (m_schemaVersion > 0) {
      const std::vector<ResultRow> rows = query(QStringLiteral("PRAGMA user_version"));
      const int stored = rows.empty() ? 0 : static_cast<int>(toInteger(rows.front().at(0)));
      if (stored == 0) {
        if (m_migration.onCreate) m_migration.onCreate(*this);
      } else if (stored != m_schemaVersion) {
        if (m_migration.onUpgrade) m_migration.onUpgrade(*this, stored, m_schemaVersion);
      }
      // A pragma takes no parameters; the version is our own number.
      if (stored != m_schemaVersion) execute(QStringLiteral("PRAGMA user_version = %1").arg(m_schemaVersion));
    }
    // A database this layer migrates belongs to its owner, which keeps it
    // in write-ahead-log mode while open (once its version is accepted, so
    // a refused file keeps its bytes): a copy reading it on another
    // connection then never holds up a commit.
    if (m_schemaVersion > 0 && !isSpecialPath(m_path) && !m_logUnusable) {
      markOwnership();
      useWriteAheadLog();
    }
    m_state = State::Open;
  } catch (...) {
    releaseHandle();
    m_state = State::Unopened;
    throw;
  }
}

void Database::openHandle() {
  // A connection is only ever used by one thread at a time, so SQLite's
  // own lock around every call (a fifth of a large read's time) is left out.
  if (!isSpecialPath(m_path)) {
    m_files = std::make_unique<DatabaseFiles::Connection>(
        m_path, m_schemaVersion > 0 ? DatabaseFiles::Role::owner : DatabaseFiles::Role::reader);
  }
  const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &m_handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = m_handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                                : QString::fromUtf8(sqlite3_errstr(rc));
    const int code = m_handle != nullptr ? sqlite3_extended_errcode(m_handle) : rc;
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    m_files.reset();
    throw SqliteException(code, message);
  }
  sqlite3_extended_result_codes(m_handle, 1);
  // A worker's own connection may read the file for a moment; a statement
  // then waits for it instead of failing as busy.
  sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
}

void Database::dropHandle() {
  for (sqlite3_stmt* statement : std::as_const(m_statements)) sqlite3_finalize(statement);
  m_statements.clear();
  sqlite3_close_v2(m_handle);
  m_handle = nullptr;
  m_files.reset();
}

void Database::readFirst() {
  try {
    query(QStringLiteral("PRAGMA user_version"));
  } catch (const SqliteException& error) {
    if (!isSharedMemoryFailure(error.extendedResultCode())) throw;
    fallBackToRollbackMode();
  }
}

void Database::fallBackToRollbackMode() {
  dropHandle();
  m_logUnusable = true;
  m_usesLog = false;
  foldLogWithoutSharedMemory(m_path);
  openHandle();
}

void Database::markOwnership() {
  // The token must land in the file itself, not in a log: a file still in
  // log mode is taken out of it first when its log is empty. One whose log
  // nobody could fold (another program reads it, or this program's own
  // reader kept it at the last close) keeps its tie all the same: the
  // session's token goes into that log, and the record accepts the file as
  // it stands until the log is folded.
  m_tie.reset();
  if (query(QStringLiteral("PRAGMA journal_mode")).front().at(0) == SqlValue(QStringLiteral("wal"))) {
    bool held = QFileInfo(m_path + QStringLiteral("-wal")).size() > 0;
    if (!held) {
      sqlite3_busy_timeout(m_handle, 0);
      const int left = sqlite3_exec(m_handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
      sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
      held = left != SQLITE_OK ||
             query(QStringLiteral("PRAGMA journal_mode")).front().at(0) == SqlValue(QStringLiteral("wal"));
    }
    if (held) {
      markOwnershipInHeldLog();
      return;
    }
  }
  // The record names the token before the file holds it: a kill in between
  // leaves no log to judge. A record that cannot be written is taken away
  // where it can be, and the file gets a token no record names: either way
  // a log this session leaves at a crash is judged by the file itself, never
  // by an earlier session's record. The session keeps its log whole, as one
  // whose record fails later does, until a write of the record succeeds.
  std::uint32_t token = newFileToken();
  QString failure;
  try {
    recordSessionStart(m_path, token);
  } catch (...) {
    reportPlatformError(std::current_exception());
    failure = userErrorText(std::current_exception());
    forgetLogOwner(m_path);
    token = newUnrecordedFileToken();
  }
  // A pragma takes no parameters; the token is our own number. Written by
  // this session's connection, in a transaction of its own.
  execute(QStringLiteral("PRAGMA application_id = %1").arg(token));
  m_tie = std::make_shared<LogTie>(m_path, token);
  if (!failure.isEmpty()) m_tie->holdFromTheOpen(failure);
  m_ownerToken = token;
  tellOfRecordFailures();
}

void Database::markOwnershipInHeldLog() {
  const std::optional<std::uint32_t> fileToken = readFileToken(m_path);
  if (!fileToken) return;
  const std::optional<LogHeader> log = readLogHeader(m_path + QStringLiteral("-wal"));
  const std::uint32_t token = newFileToken();
  // Named first: the file may hold its own token or, once the log is
  // folded in part or whole, this one. A record that cannot be written is
  // left as it was: it accepted this log and this file at the open, and
  // both stay as they are (no token goes in, and every fold waits, as for a
  // record that fails later) until a write of the record succeeds.
  try {
    if (log) {
      recordLogInUse(m_path, *fileToken, *log, token);
    } else {
      recordSessionStart(m_path, *fileToken, token);
    }
  } catch (...) {
    reportPlatformError(std::current_exception());
    m_tie = std::make_shared<LogTie>(m_path, *fileToken, log);
    m_tie->holdFromTheOpen(userErrorText(std::current_exception()));
    m_ownerToken = *fileToken;
    tellOfRecordFailures();
    return;
  }
  execute(QStringLiteral("PRAGMA application_id = %1").arg(token));
  m_tie = std::make_shared<LogTie>(m_path, *fileToken, log, token);
  m_ownerToken = token;
  tellOfRecordFailures();
}

void Database::recordLogStarted() {
  // A log whose record could not be written is left untied (log_tie.h).
  if (m_tie) m_tie->logMayHaveStarted();
}

void Database::foldLogNow() {
  if (const std::shared_ptr<IdleLogFold> fold = logFold()) fold->foldNow();
}

std::shared_ptr<IdleLogFold> Database::logFold() {
  if (!m_usesLog) return nullptr;
  if (!m_idleFold) m_idleFold = std::make_shared<IdleLogFold>(m_path, m_tie, m_gate);
  return m_idleFold;
}

void Database::useWriteAheadLog() {
  try {
    const std::vector<ResultRow> mode = query(QStringLiteral("PRAGMA journal_mode = WAL"));
    // SQLite answers with the mode it kept; a file system it knows to give
    // no shared memory keeps the rollback journal.
    if (mode.empty() || mode.front().at(0) != SqlValue(QStringLiteral("wal"))) {
      m_logUnusable = true;
      return;
    }
    // The answer comes before the log's shared memory is first mapped; the
    // first read and write are what use it.
    query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    execute(QStringLiteral("COMMIT"));
  } catch (const SqliteException& error) {
    if (!isSharedMemoryFailure(error.extendedResultCode())) throw;
    fallBackToRollbackMode();
    return;
  }
  m_usesLog = true;
  // Every fold is the app's own (log_tie.h): SQLite's automatic one, on the
  // committing thread, would fold a log whose next token is not in it.
  sqlite3_wal_autocheckpoint(m_handle, 0);
  sqlite3_wal_hook(m_handle, &Database::walCommitted, this);
  // A commit then returns once its pages are in the log; the flush follows
  // on the flusher's thread, and whoever must know the commit survives a
  // power cut waits for that (commit_wait.h). Without a flusher each
  // commit flushes the log itself, as before.
  // The record of the log's new round is written there too, before the
  // flush that makes the round's first commit count as saved.
  const int log = m_files ? DatabaseFiles::heldDescriptor(*m_files, "-wal") : -1;
  m_flusher = LogFlusher::start(
      m_path, log,
      [tie = m_tie] {
        if (tie) tie->logMayHaveStarted();
      },
      [tie = m_tie]() -> LogFlusher::Due { return tie ? tie->retryRecord() : std::nullopt; });
  if (m_flusher) {
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // The log's first round begins within the open, whose work is on the
    // disk anyway, not in the first commit.
    startLogOver(m_handle);
  }
}

int Database::walCommitted(void* database, sqlite3*, const char*, int frames) {
  auto* self = static_cast<Database*>(database);
  self->m_gate->ownerCommitted();
  // A read of the log's first bytes; the record is written only when the
  // log has started over. With a flusher that is done on its thread.
  if (self->m_flusher) {
    self->m_flusher->committed();
  } else {
    self->recordLogStarted();
  }
  if (!self->m_idleFold) self->m_idleFold = std::make_shared<IdleLogFold>(self->m_path, self->m_tie, self->m_gate);
  self->m_idleFold->committed(frames, self->m_idleFoldDelay);
  return SQLITE_OK;
}

int Database::idleLogFolds() const { return m_idleFold ? m_idleFold->folds() : m_idleFoldsBefore; }

// What is left of a connection once its database let go of it: the close's
// steps that wait on the disk, for whichever thread runs them.
struct Database::LetGo {
  QString path;
  sqlite3* handle = nullptr;
  QHash<QString, sqlite3_stmt*> statements;
  std::shared_ptr<LogFlusher> flusher;
  std::shared_ptr<IdleLogFold> idleFold;
  std::shared_ptr<LogTie> tie;
  std::unique_ptr<DatabaseFiles::Connection> files;
  bool usesLog = false;
  // Whether the close brings the file back to one file.
  bool endsLog = false;
  // Idle folds finished, once the fold is stopped.
  std::optional<int> folds;

  void run();
};

std::shared_ptr<Database::LetGo> Database::letGo() {
  if (m_tie) m_tie->setOnRecordFailureChange({});
  // A fold waiting for the transaction to end takes its turn, or stops.
  leaveFoldGate();
  m_levels.clear();
  m_hold.reset();
  auto connection = std::make_shared<LetGo>();
  connection->path = m_path;
  connection->handle = std::exchange(m_handle, nullptr);
  connection->statements = std::exchange(m_statements, {});
  // Kept here as well until the close has run: a wait for the log begun
  // meanwhile waits for its last flush.
  connection->flusher = m_flusher;
  connection->idleFold = std::exchange(m_idleFold, nullptr);
  connection->tie = std::exchange(m_tie, nullptr);
  connection->files = std::move(m_files);
  connection->usesLog = m_usesLog;
  connection->endsLog = !isSpecialPath(m_path) && !m_logUnusable;
  m_usesLog = false;
  m_ownerToken = 0;
  return connection;
}

void Database::LetGo::run() {
  if (handle != nullptr && sqlite3_get_autocommit(handle) == 0) {
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Every commit reaches the disk before the close goes on; the log's
  // descriptor is given back only once the connection is closed.
  if (flusher) flusher->stopFlushing();
  if (idleFold) {
    idleFold->stop();
    folds = idleFold->folds();
    idleFold.reset();
  }
  for (sqlite3_stmt* statement : std::as_const(statements)) sqlite3_finalize(statement);
  statements.clear();
  if (handle != nullptr && endsLog) {
    // A closed database is one file again, whoever put it in write-ahead-log
    // mode: the log is folded in and removed. A connection still reading
    // keeps the log in place rather than holding up the close; the next
    // open takes it up, and whatever would replace the file refuses
    // meanwhile.
    sqlite3_busy_timeout(handle, 0);
    const int folded = sqlite3_exec(handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    const int code = sqlite3_extended_errcode(handle);
    sqlite3_close_v2(handle);
    handle = nullptr;
    const bool logStays = folded != SQLITE_OK || QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    if (tie && tie->tied() && !logStays) {
      try {
        recordClosed(path, tie->tokenOnceFolded());
      } catch (...) {
        reportPlatformError(std::current_exception());
      }
    }
    // The owner's close says so when the log stays; a reader's close
    // while the owner works is expected to leave it.
    if (usesLog && logStays) {
      try {
        throw SqliteException(code, QStringLiteral("The database's log stays beside it after the close (") +
                                        message + QStringLiteral("): ") + path);
      } catch (...) {
        reportPlatformError(std::current_exception());
      }
    }
  }
  tie.reset();
  if (handle != nullptr) {
    sqlite3_close_v2(handle);
    handle = nullptr;
  }
  // The flusher's descriptor of the log is the held one of `files`.
  if (flusher) flusher->releaseDescriptor();
  files.reset();
}

void Database::afterLetGo(const LetGo& connection) {
  if (connection.folds) m_idleFoldsBefore = *connection.folds;
  // Its awaiters are settled on the owner's thread.
  if (m_flusher) {
    m_flusher->finish();
    m_flusher.reset();
  }
}

void Database::releaseHandle() {
  const std::shared_ptr<LetGo> connection = letGo();
  connection->run();
  afterLetGo(*connection);
}

void Database::close() {
  if (m_state == State::Closed) return;
  releaseHandle();
  m_state = State::Closed;
}

QCoro::Task<void> Database::closeOnWorker() {
  if (m_state == State::Closed) co_return;
  m_state = State::Closed;
  const std::shared_ptr<LetGo> connection = letGo();
  const std::weak_ptr<bool> alive = m_alive;
  // Named: g++ 12 destroys a temporary inside a co_await twice.
  auto run = [connection] { connection->run(); };
  std::exception_ptr failure;
  try {
    co_await async::runOnWorker(std::move(run));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.expired()) {
    afterLetGo(*connection);
  } else if (connection->flusher) {
    connection->flusher->finish();
  }
  if (failure) std::rethrow_exception(failure);
}

void Database::throwSqlite(const QString& sql) {
  throw SqliteException(sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)), sql);
}

void Database::throwMoreThanOneRow(const TableSpec& table) {
  throw StateError(QStringLiteral("Expected at most one row of %1, found more").arg(QLatin1String(table.sqlName)));
}

sqlite3_stmt* Database::prepare(const QString& sql, bool& cached) {
  cached = false;
  const auto found = m_statements.constFind(sql);
  if (found != m_statements.constEnd()) {
    // A statement still stepping (a watcher re-entering the same query) is
    // left alone; the caller gets a fresh one.
    if (sqlite3_stmt_busy(found.value()) == 0) {
      cached = true;
      return found.value();
    }
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(m_handle, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, &tail) != SQLITE_OK) {
    throwSqlite(sql);
  }
  const bool onlyBlanks =
      std::all_of(tail, utf8.constData() + utf8.size(), [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
  if (statement == nullptr || !onlyBlanks) {
    sqlite3_finalize(statement);
    throw ArgumentError(QStringLiteral("Expected exactly one SQL statement: ") + sql);
  }
  if (found == m_statements.constEnd()) {
    if (m_statements.size() >= kStatementCacheLimit) {
      for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (sqlite3_stmt_busy(it.value()) == 0) {
          sqlite3_finalize(it.value());
          it = m_statements.erase(it);
        } else {
          ++it;
        }
      }
    }
    m_statements.insert(sql, statement);
    cached = true;
  }
  return statement;
}

int Database::run(const QString& sql, const std::vector<SqlValue>& params,
                  const std::function<bool(sqlite3_stmt*)>* visit, const char* table) {
  if (m_state == State::Closed) throw DatabaseClosedException(m_path, isReadingStatement(sql));
  ensureOpen();
  bool cached = false;
  sqlite3_stmt* statement = prepare(sql, cached);
  // Leaves a cached statement ready for its next use, or drops a one-off.
  struct Finish {
    sqlite3_stmt* statement;
    bool cached;
    ~Finish() {
      if (cached) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      } else {
        sqlite3_finalize(statement);
      }
    }
  } finish{statement, cached};

  const int expected = sqlite3_bind_parameter_count(statement);
  if (expected != static_cast<int>(params.size())) {
    throw ArgumentError(
        QStringLiteral("The statement takes %1 parameters, %2 given: %3").arg(expected).arg(params.size()).arg(sql));
  }
  for (int i = 0; i < expected; ++i) {
    const SqlValue& value = params[static_cast<std::size_t>(i)];
    int rc = SQLITE_OK;
    switch (value.type()) {
      case SqlValue::Type::Null: rc = sqlite3_bind_null(statement, i + 1); break;
      case SqlValue::Type::Integer: rc = sqlite3_bind_int64(statement, i + 1, value.integer()); break;
      case SqlValue::Type::Real: rc = sqlite3_bind_double(statement, i + 1, value.real()); break;
      case SqlValue::Type::Text: {
        const QByteArray utf8 = value.text().toUtf8();
        rc = sqlite3_bind_text64(statement, i + 1, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) throwSqlite(sql);
  }

  // A write outside a transaction is one of its own.
  struct LoneWrite {
    FoldGate* gate;
    ~LoneWrite() {
      if (gate != nullptr) gate->ownerLeaves();
    }
  } lone{m_levels.empty() && sqlite3_stmt_readonly(statement) == 0 ? m_gate.get() : nullptr};
  if (lone.gate != nullptr) lone.gate->ownerEnters();
  const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_handle);
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throwSqlite(sql);
    if (visit != nullptr && !(*visit)(statement)) break;
  }
  // Transaction control reads as read-only, so only real writes are kept.
  if (keepsWrites() && sqlite3_stmt_readonly(statement) == 0) {
    m_levels.back().kept.push_back({KeptWrite{sql, params, table}});
  }
  return static_cast<int>(sqlite3_total_changes64(m_handle) - changesBefore);
}

int Database::execute(const QString& sql, const std::vector<SqlValue>& params) { return run(sql, params, nullptr); }

std::vector<ResultRow> Database::query(const QString& sql, const std::vector<SqlValue>& params) {
  std::vector<ResultRow> rows;
  std::shared_ptr<const ResultColumns> columns;
  const std::function<bool(sqlite3_stmt*)> collect = [&rows, &columns](sqlite3_stmt* statement) {
    const int count = sqlite3_column_count(statement);
    if (!columns) {
      std::vector<std::string> names;
      names.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) names.emplace_back(sqlite3_column_name(statement, i));
      columns = std::make_shared<const ResultColumns>(std::move(names));
    }
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER: values.emplace_back(static_cast<long long>(sqlite3_column_int64(statement, i))); break;
        case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(statement, i)); break;
        case SQLITE_NULL: values.emplace_back(); break;
        default: {
          // TEXT, and a BLOB written from outside read as its bytes.
          const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, i));
          const int size = sqlite3_column_bytes(statement, i);
          values.emplace_back(QString::fromUtf8(data, size));
          break;
        }
      }
    }
    rows.emplace_back(columns, std::move(values));
    return true;
  };
  run(sql, params, &collect);
  return rows;
}

void Database::createTable(const TableSpec& table) { execute(QString::fromUtf8(table.createSql)); }

void Database::addColumn(const TableSpec& table, std::size_t columnIndex) {
  if (columnIndex >= table.columnCount) throw ArgumentError(QStringLiteral("No such column index"));
  execute(QString::fromUtf8(table.columnData[columnIndex].addColumnSql));
}

void Database::tableWritten(const char* table) {
  const QString name = QLatin1String(table);
  if (!m_levels.empty()) {
    addUnique(m_levels.back().written, name);
  } else {
    // A watcher may close or even destroy this database.
    const std::shared_ptr<TableWatchers> watchers = m_watchers;
    watchers->notify({name});
  }
}

std::int64_t Database::insert(const BundleRef& bundle) {
  bundle.checkIntegrity(true);
  const TableSpec& table = bundle.table();
  const ColumnValues columns = bundle.columns();
  QString sql = QStringLiteral("INSERT INTO ") + quoted(table.sqlName);
  std::vector<SqlValue> params;
  if (columns.empty()) {
    sql += QStringLiteral(" DEFAULT VALUES");
  } else {
    QString names;
    for (const ColumnValue& column : columns) {
      if (!names.isEmpty()) names += QStringLiteral(", ");
      names += quoted(column.sqlName);
      params.push_back(column.value);
    }
    sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + placeholders(columns.size()) + QLatin1Char(')');
  }
  run(sql, params, nullptr, table.sqlName);
  const std::int64_t rowid = sqlite3_last_insert_rowid(m_handle);
  tableWritten(table.sqlName);
  return rowid;
}

void Database::insertOnConflictUpdate(const BundleRef& bundle) {
  const TableSpec& table = bundle.table();
  if (!table.hasPrimaryKey()) {
    throw ArgumentError(QStringLiteral("Insert-or-update needs a primary key, and %1 has none")
                            .arg(QLatin1String(table.sqlName)));
  }
  bundle.checkIntegrity(true);
  const ColumnValues columns = bundle.columns();
  if (columns.empty()) {
    // SQLite allows no conflict clause after DEFAULT VALUES.
    insert(bundle);
    return;
  }
  QString names;
  QString updates;
  std::vector<SqlValue> params;
  for (const ColumnValue& column : columns) {
    if (!names.isEmpty()) names += QStringLiteral(", ");
    names += quoted(column.sqlName);
    params.push_back(column.value);
    if (qstrcmp(column.sqlName, "rowid") == 0) continue;
    if (!updates.isEmpty()) updates += QStringLiteral(", ");
    updates += quoted(column.sqlName) + QStringLiteral(" = \"excluded\".") + quoted(column.sqlName);
  }
  QString keys;
  for (const std::uint16_t index : table.primaryKey.columnIndexes()) {
    if (!keys.isEmpty()) keys += QStringLiteral(", ");
    keys += quoted(table.columnData[index].sqlName);
  }
  const QString sql = QStringLiteral("INSERT INTO ") + quoted(table.sqlName) + QStringLiteral(" (") + names +
                      QStringLiteral(") VALUES (") + placeholders(columns.size()) + QStringLiteral(") ON CONFLICT (") +
                      keys + QStringLiteral(") DO ") +
                      (updates.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + updates);
  run(sql, params, nullptr, table.sqlName);
  tableWritten(table.sqlName);
}

int Database::update(const BundleRef& bundle, const Expr& where) {
  bundle.checkIntegrity(false);
  const TableSpec& table = bundle.table();
  const ColumnValues columns = bundle.columns();
  if (columns.empty()) return 0;
  QString sql = QStringLiteral("UPDATE ") + quoted(table.sqlName) + QStringLiteral(" SET ");
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += QStringLiteral(", ");
    sql += quoted(columns[i].sqlName) + QStringLiteral(" = ?");
    params.push_back(columns[i].value);
  }
  appendWhere(sql, params, where);
  const int changed = run(sql, params, nullptr, table.sqlName);
  if (changed > 0) tableWritten(table.sqlName);
  return changed;
}

bool Database::replace(const BundleRef& bundle) {
  const TableSpec& table = bundle.table();
  if (!table.hasPrimaryKey()) {
    throw ArgumentError(QStringLiteral("Replace needs a primary key, and %1 has none").arg(QLatin1String(table.sqlName)));
  }
  bundle.checkIntegrity(true);
  const std::vector<Slot>& slots = bundle.slots();
  const auto keyColumns = table.primaryKey.columnIndexes();
  const auto isKey = [&](std::size_t index) {
    return std::find(keyColumns.begin(), keyColumns.end(), index) != keyColumns.end();
  };
  QString sets;
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < table.columnCount; ++i) {
    if (isKey(i)) continue;
    const ColumnSpec& column = table.columnData[i];
    if (slots[i].present) {
      if (!sets.isEmpty()) sets += QStringLiteral(", ");
      sets += quoted(column.sqlName) + QStringLiteral(" = ?");
      params.push_back(slots[i].value.toSqlValue());
    } else if (column.defaultSql != nullptr) {
      if (!sets.isEmpty()) sets += QStringLiteral(", ");
      // The default is the declaration's own SQL text, never outside input.
      sets += quoted(column.sqlName) + QStringLiteral(" = ") + QString::fromUtf8(column.defaultSql);
    }
  }
  Expr where;
  for (const std::uint16_t index : keyColumns) {
    const ColumnSpec& column = table.columnData[index];
    if (!slots[index].present) {
      throw ArgumentError(QStringLiteral("Replace needs the key %1 in the bundle").arg(QLatin1String(column.field)));
    }
    where = where && Expr::raw(quoted(column.sqlName) + QStringLiteral(" = ?"), {slots[index].value.toSqlValue()});
  }
  if (sets.isEmpty()) {
    // Only key columns: nothing to write, but the caller still learns whether the row exists.
    const std::uint16_t first = keyColumns.front();
    sets = quoted(table.columnData[first].sqlName) + QStringLiteral(" = ?");
    params.push_back(slots[first].value.toSqlValue());
  }
  QString sql = QStringLiteral("UPDATE ") + quoted(table.sqlName) + QStringLiteral(" SET ") + sets;
  appendWhere(sql, params, where);
  const int changed = run(sql, params, nullptr, table.sqlName);
  if (changed > 0) tableWritten(table.sqlName);
  return changed > 0;
}

int Database::deleteWhere(const TableSpec& table, const Expr& where) {
  QString sql = QStringLiteral("DELETE FROM ") + quoted(table.sqlName);
  std::vector<SqlValue> params;
  appendWhere(sql, params, where);
  const int changed = run(sql, params, nullptr, table.sqlName);
  if (changed > 0) tableWritten(table.sqlName);
  return changed;
}

QString Database::selectSql(const TableSpec& table, const Query& query, std::vector<SqlValue>& params) const {
  QString sql = QStringLiteral("SELECT ");
  for (std::size_t i = 0; i < table.columnCount; ++i) {
    if (i > 0) sql += QStringLiteral(", ");
    sql += quoted(table.columnData[i].sqlName);
  }
  sql += QStringLiteral(" FROM ") + quoted(table.sqlName);
  appendWhere(sql, params, query.where);
  for (std::size_t i = 0; i < query.orderBy.size(); ++i) {
    const OrderTerm& term = query.orderBy[i];
    sql += (i == 0 ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ")) + term.expr.sql() +
           (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    params.insert(params.end(), term.expr.params().begin(), term.expr.params().end());
  }
  if (query.limit || query.offset != 0) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    params.emplace_back(static_cast<long long>(query.limit.value_or(-1)));
    params.emplace_back(static_cast<long long>(query.offset));
  }
  return sql;
}

std::vector<ResultRow> Database::selectRows(const TableSpec& table, const Query& query) {
  std::vector<SqlValue> params;
  const QString sql = selectSql(table, query, params);
  return this->query(sql, params);
}

void Database::selectEach(const TableSpec& table, const Query& query,
                          const std::function<bool(const StatementRow&)>& visit) {
  std::vector<SqlValue> params;
  const QString sql = selectSql(table, query, params);
  // The statement's columns are the table's, in order.
  StatementRow::PreviousTexts previous(table.columnCount);
  const std::function<bool(sqlite3_stmt*)> step = [&table, &visit, &previous](sqlite3_stmt* statement) {
    return visit(StatementRow(statement, table, &previous));
  };
  run(sql, params, &step);
}

TableSubscription Database::watchTables(std::vector<QString> tables, TableUpdateCallback callback) {
  return m_watchers->subscribe(std::move(tables), std::move(callback));
}

QString Database::logRecordFailure() const { return m_tie ? m_tie->recordFailure() : QString(); }

TableSubscription Database::watchLogRecord(std::function<void()> changed) {
  return m_recordWatchers->subscribe({kLogRecord}, [changed = std::move(changed)](const std::vector<QString>&) { changed(); });
}

void Database::tellOfRecordFailures() {
  // The tie is untold of every change before the close ends this context.
  if (!m_recordContext) return;
  m_tie->setOnRecordFailureChange([context = m_recordContext.get(), watchers = std::weak_ptr(m_recordWatchers)] {
    QMetaObject::invokeMethod(
        context,
        [watchers] {
          if (const std::shared_ptr<TableWatchers> told = watchers.lock()) told->notify({kLogRecord});
        },
        Qt::QueuedConnection);
  });
}

int Database::beginLevel(bool heldAcrossWaits) {
  ensureOpen();
  if (heldAcrossWaits && m_hold) {
    throw StateError(QStringLiteral("Another transaction held across waits is open: ") + m_path);
  }
  const int depth = transactionDepth() + 1;
  if (depth == 1) {
    // Deferred: the gate keeps the fold's writes out until it has ended.
    m_gate->ownerEnters();
    m_insideFoldGate = true;
    try {
      execute(QStringLiteral("BEGIN"));
    } catch (...) {
      leaveFoldGate();
      throw;
    }
  } else {
    execute(QStringLiteral("SAVEPOINT \"level_%1\"").arg(depth));
  }
  m_levels.push_back(Level{.written = {}, .kept = {}, .others = keepsWrites()});
  if (heldAcrossWaits) m_hold = Hold{m_nextHoldId++, depth};
  return depth;
}

void Database::leaveFoldGate() {
  if (std::exchange(m_insideFoldGate, false)) m_gate->ownerLeaves();
}

HeldTransactionEntry Database::enterHeldTransaction() {
  if (!m_hold) return {};
  ++m_hold->entries;
  return HeldTransactionEntry(this, m_hold->id);
}

void Database::leaveHeld(std::uint64_t hold) {
  if (m_hold && m_hold->id == hold) --m_hold->entries;
}

void Database::checkInnermost(int depth) const {
  if (m_state == State::Closed) return;  // closing ended every scope already
  if (depth != transactionDepth()) {
    throw StateError(
        QStringLiteral("Only the innermost transaction can end (level %1 of %2)").arg(depth).arg(transactionDepth()));
  }
}

void Database::commitLevel(int depth) {
  if (m_state == State::Closed) throw DatabaseClosedException(m_path, false);
  checkInnermost(depth);
  const bool held = m_hold && m_hold->depth == depth;
  if (held) m_hold.reset();
  if (depth == 1) {
    try {
      execute(QStringLiteral("COMMIT"));
    } catch (...) {
      if (sqlite3_get_autocommit(m_handle) == 0) sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
      Level level = std::move(m_levels.back());
      m_levels.pop_back();
      leaveFoldGate();
      if (held) runKeptWrites(std::move(level.kept));
      throw;
    }
    Level level = std::move(m_levels.back());
    m_levels.pop_back();
    leaveFoldGate();
    // Committed: anything a watcher does now is its own business.
    const std::shared_ptr<TableWatchers> watchers = m_watchers;
    watchers->notify(level.written);
    return;
  }
  execute(QStringLiteral("RELEASE SAVEPOINT \"level_%1\"").arg(depth));
  Level level = std::move(m_levels.back());
  m_levels.pop_back();
  Level& parent = m_levels.back();
  for (const QString& table : level.written) addUnique(parent.written, table);
  if (held || level.kept.empty()) return;
  if (level.others) {
    // The outermost scope of their own runs again as one.
    std::vector<KeptWrite> group;
    for (std::vector<KeptWrite>& writes : level.kept) {
      for (KeptWrite& write : writes) group.push_back(std::move(write));
    }
    parent.kept.push_back(std::move(group));
  } else {
    for (std::vector<KeptWrite>& writes : level.kept) parent.kept.push_back(std::move(writes));
  }
}

void Database::rollbackLevel(int depth) {
  if (m_state == State::Closed || m_handle == nullptr) return;
  checkInnermost(depth);
  const bool held = m_hold && m_hold->depth == depth;
  if (held) m_hold.reset();
  Level level = std::move(m_levels.back());
  m_levels.pop_back();
  // Some failures (a full disk, an I/O error) end the whole transaction
  // inside SQLite already; then there is nothing left to roll back here.
  if (sqlite3_get_autocommit(m_handle) == 0) {
    if (depth == 1) {
      try {
        execute(QStringLiteral("ROLLBACK"));
      } catch (...) {
        leaveFoldGate();
        throw;
      }
    } else {
      execute(QStringLiteral("ROLLBACK TO SAVEPOINT \"level_%1\"").arg(depth));
      execute(QStringLiteral("RELEASE SAVEPOINT \"level_%1\"").arg(depth));
    }
  }
  if (depth == 1) leaveFoldGate();
  // Others rolling back a scope of their own undo only their writes; any
  // other rollback undid writes their callers were told had succeeded.
  if (!level.others) runKeptWrites(std::move(level.kept));
}

void Database::runKeptWrites(std::vector<std::vector<KeptWrite>> groups) noexcept {
  if (groups.empty()) return;
  const bool wasRerunning = std::exchange(m_rerunningKept, m_hold.has_value());
  const auto runGroup = [this](const std::vector<KeptWrite>& group) {
    try {
      Transaction scope(*this);
      for (const KeptWrite& write : group) {
        const int changed = run(write.sql, write.params, nullptr, write.table);
        if (write.table != nullptr && changed > 0) tableWritten(write.table);
      }
      scope.commit();
    } catch (...) {
      reportPlatformError(std::current_exception());
    }
  };
  try {
    if (m_levels.empty()) {
      // One transaction for all, so watchers hear of it once.
      Transaction scope(*this);
      for (const std::vector<KeptWrite>& group : groups) runGroup(group);
      scope.commit();
    } else {
      for (const std::vector<KeptWrite>& group : groups) runGroup(group);
    }
  } catch (...) {
    reportPlatformError(std::current_exception());
  }
  m_rerunningKept = wasRerunning;
}

}  // namespace zelk::sql
