/*
 * Opens, prepares and inspects project database files. A normal open constructs a ProjectDatabase
 * with the migration strategy and then runs initialize, which completes the indexes and records
 * the schema version; a failure on the way closes the database before the error goes on. The DAOs
 * are built on first request and kept by the database. Handles reach the database through the
 * shared m_self slot, which the destructor clears. The version probe and the read connection
 * bypass all this and run no migration from here.
 */
#include "database/project/project_database.h"
#include "database/project/project_read_connection.h"

#include "core/errors.h"

#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/character_mode_dao.h"
#include "database/project/daos/environment_dao.h"
#include "database/project/daos/relation_dao.h"
#include "database/project/daos/reference_dao.h"
#include "database/project/daos/story_dao.h"
#include "database/project/daos/timeline_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"
#include "core/errors.h"
#include "core/async/worker.h"
#include "database/sql/database_files.h"
#include "database/sql/database_log.h"
#include "database/sql/idle_log_fold.h"
#include "database/sql/sql_errors.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace zelk {

namespace {

// Fills an empty slot on the first call and returns the same object afterwards. The slot owns the
// DAO, so callers get a reference that lasts only as long as the slot's object.
template <class Dao>
Dao& builtOnce(std::unique_ptr<Dao>& slot, ProjectDatabase& database) {
  if (!slot) slot = std::make_unique<Dao>(database);
  return *slot;
}

// Closes the read-only handle on every way out.
struct ReadOnlyHandle {
  sqlite3* handle = nullptr;
  // SQLite accepts null here and does nothing, so a handle that was never opened needs no test.
  ~ReadOnlyHandle() { sqlite3_close_v2(handle); }
};

}  // namespace

ProjectDatabase::ProjectDatabase(QString path)
    : sql::Database(std::move(path), kSchemaVersion, projectMigrationStrategy()),
      db::ProjectTables(static_cast<sql::Database&>(*this)) {}

// Handles read through this slot, so after this they see null instead of a pointer to a destroyed
// object.
ProjectDatabase::~ProjectDatabase() { *m_self = nullptr; }

// Keeps the path as well, so that get() can still name the file once the database is gone.
ProjectDatabaseHandle::ProjectDatabaseHandle(ProjectDatabase& database)
    : m_database(database.m_self), m_path(database.path()) {}

// Throws only when the database has been destroyed. One that is closed but still alive is
// returned, and isOpen() is what tells the two apart.
ProjectDatabase& ProjectDatabaseHandle::get() const {
  if (*m_database == nullptr) throw DatabaseClosedException(m_path, false);
  return **m_database;
}

bool ProjectDatabaseHandle::isOpen() const { return *m_database != nullptr && !(*m_database)->isClosed(); }

void ProjectDatabase::initialize() {
  // Runs on each initialize, not just for new files: the upgrade's own index pass stops at tables
  // older than step 37, so an upgraded file gets the indexes of later tables here. Existing ones
  // are left alone by IF NOT EXISTS.
  createIndexes();
  // A plain statement, so watchers of the table hear nothing of it.
  execute(QStringLiteral("INSERT INTO project_metadata (key, value) VALUES (?, ?) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
          {QStringLiteral("schemaVersion"), QString::number(kSchemaVersion)});
}

void ProjectDatabase::createIndexes() { createProjectIndexes(*this); }

QCoro::Task<void> ProjectDatabase::checkpointWal(Checkpoint) {
  // As this is a coroutine, the exception is kept in the task and reaches the caller when the task
  // is awaited.
  if (isClosed()) throw DatabaseClosedException(path(), false);
  open();
  std::shared_ptr<sql::IdleLogFold> fold = logFold();
  // Without a fold object there is nothing to run, and the task ends normally.
  if (!fold) co_return;
  // The idle fold's own, run now on a worker: it flushes the log and the
  // file and begins the log's next round (idle_log_fold.h), so neither
  // this thread nor its next commit waits on the disk. As far as no reader
  // (a copy under way) still needs, never waiting for one; both ways the
  // same.
  // Named: g++ 12 destroys a temporary inside a co_await twice.
  auto now = [fold] { fold->foldNow(); };
  co_await async::runOnWorker(std::move(now));
}

bool ProjectDatabase::quickCheck() {
  try {
    const std::vector<sql::ResultRow> rows = query(QStringLiteral("PRAGMA quick_check"));
    // SQLite answers with the single row "ok" when it finds no damage and with descriptions of the
    // problems otherwise. The size tests come first so that front() and at(0) have something to
    // read.
    return rows.size() == 1 && rows.front().size() > 0 && rows.front().at(0) == sql::SqlValue(QStringLiteral("ok"));
  } catch (const sql::SqliteException&) {
    return false;
  }
}

AssetDao& ProjectDatabase::assetDao() { return builtOnce(m_assetDao, *this); }
CharacterDao& ProjectDatabase::characterDao() { return builtOnce(m_characterDao, *this); }
CharacterModeDao& ProjectDatabase::characterModeDao() { return builtOnce(m_characterModeDao, *this); }
RelationDao& ProjectDatabase::relationDao() { return builtOnce(m_relationDao, *this); }
WardrobeDao& ProjectDatabase::wardrobeDao() { return builtOnce(m_wardrobeDao, *this); }
WeaponDao& ProjectDatabase::weaponDao() { return builtOnce(m_weaponDao, *this); }
EnvironmentDao& ProjectDatabase::environmentDao() { return builtOnce(m_environmentDao, *this); }
StoryDao& ProjectDatabase::storyDao() { return builtOnce(m_storyDao, *this); }
TimelineDao& ProjectDatabase::timelineDao() { return builtOnce(m_timelineDao, *this); }
ReferenceDao& ProjectDatabase::referenceDao() { return builtOnce(m_referenceDao, *this); }

// Reads the version without migrating the file. A missing file gives nullopt, a file that cannot
// be opened throws, and a query that fails after opening gives nullopt again.
std::optional<int> readProjectDatabaseSchemaVersion(const QString& path) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  sql::refuseUnsafeSideFiles(path);
  // Declared before the SQLite handle so that it is destroyed after it: the handle closes while
  // this registration still stands.
  const sql::DatabaseFiles::Connection files(path, sql::DatabaseFiles::Role::reader);
  ReadOnlyHandle connection;
  const int opened = sqlite3_open_v2(path.toUtf8().constData(), &connection.handle, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually returns a handle even when opening fails, and it carries the more exact message
  // and code. It is null only when no memory was left for it, hence the fallback to the plain
  // result code.
  if (opened != SQLITE_OK) {
    const QString message = connection.handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(connection.handle))
                                                         : QString::fromUtf8(sqlite3_errstr(opened));
    const int code = connection.handle != nullptr ? sqlite3_extended_errcode(connection.handle) : opened;
    throw sql::SqliteException(code, message);
  }
  sqlite3_stmt* statement = nullptr;
  // Opening does not yet read the file, so content that is no database can first show up here. A
  // failed prepare leaves the statement null, with nothing to finalize.
  if (sqlite3_prepare_v2(connection.handle, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK) {
    return std::nullopt;
  }
  std::optional<int> version;
  if (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
  // Finalized before the return, because SQLite keeps a closed connection alive while a statement
  // on it remains.
  sqlite3_finalize(statement);
  return version;
}

// Refuses a missing path or a directory before opening. The connection gets the path alone, with
// no schema version or migration strategy.
std::unique_ptr<sql::Database> openProjectReadConnection(const QString& path) {
  if (!QFileInfo(path).isFile()) throw StateError(QStringLiteral("The project database is missing: ") + path);
  return std::make_unique<sql::Database>(path);
}

std::unique_ptr<ProjectDatabase> openProjectDatabase(const QString& path) {
  auto database = std::make_unique<ProjectDatabase>(path);
  initializeDatabaseOrClose(*database);
  return database;
}

// Catches every exception type so that no failed setup leaves the database open, then rethrows the
// original error unchanged.
ProjectDatabase& initializeDatabaseOrClose(ProjectDatabase& database) {
  try {
    database.initialize();
  } catch (...) {
    database.close();
    throw;
  }
  return database;
}

// Takes the same setup as a normal open, so the file has its indexes and schemaVersion row before
// it is closed.
void createProjectDatabase(const QString& path) {
  ProjectDatabase database(path);
  initializeDatabaseOrClose(database);
  database.close();
}

}  // namespace zelk
