#include "database/project/project_database_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "database/project/project_database_errors.h"
#include "database/sql/database_log.h"
#include "database/sql/sql_errors.h"

#include <QFileInfo>

namespace zelk {

namespace {

// The file's own initialisation: `createIndexes`, whose first statement
// opens and migrates the file, and the "schemaVersion" row. With `opening`,
// that write is made in a transaction handed back there still open. It
// begins once the file is opened and migrated: a migration commits on its
// own.
void initializeHolding(ProjectDatabase& database, std::unique_ptr<sql::Transaction>* opening) {
  if (opening == nullptr) {
    initializeDatabaseOrClose(database);
    return;
  }
  try {
    *opening = std::make_unique<sql::Transaction>(database);
    database.initialize();
  } catch (...) {
    opening->reset();
    database.close();
    throw;
  }
}

void openChecked(const QString& path, ProjectDatabase& database, std::unique_ptr<sql::Transaction>* opening) {
  try {
    // Before even the read-only look at its version, which maps the log's
    // index too.
    sql::refuseUnsafeSideFiles(path);
  } catch (const FileSystemException&) {
    throw ProjectDatabaseUnavailableException(path, std::current_exception());
  }
  const std::optional<int> version = readProjectDatabaseSchemaVersion(path);
  if (!QFileInfo::exists(path)) {
    throw ProjectDatabaseUnavailableException(
        path, std::make_exception_ptr(StateError(QStringLiteral("database file does not exist"))));
  }
  if (version && *version > ProjectDatabase::kSchemaVersion) {
    throw SchemaVersionTooNewException(*version, ProjectDatabase::kSchemaVersion);
  }
  try {
    initializeHolding(database, opening);
  } catch (const FileSystemException&) {
    throw ProjectDatabaseUnavailableException(path, std::current_exception());
  } catch (const sql::SqliteException& error) {
    std::rethrow_exception(classifyProjectDatabaseOpenError(path, error));
  }
}

// Made on the calling thread, which owns it; opened on a worker.
QCoro::Task<ProjectDatabaseService::Opened> openCheckedOnWorker(QString path, bool holdOpening) {
  ProjectDatabaseService::Opened opened;
  opened.database = std::make_unique<ProjectDatabase>(path);
  auto open = [path, database = opened.database.get(), opening = holdOpening ? &opened.opening : nullptr] {
    openChecked(path, *database, opening);
  };
  co_await async::runOnWorker(std::move(open));
  co_return opened;
}

}  // namespace

std::optional<int> ProjectDatabaseService::schemaVersion(const QString& path) const {
  return readProjectDatabaseSchemaVersion(path);
}

std::unique_ptr<ProjectDatabase> ProjectDatabaseService::open(const QString& path) const {
  auto database = std::make_unique<ProjectDatabase>(path);
  openChecked(path, *database, nullptr);
  return database;
}

QCoro::Task<std::unique_ptr<ProjectDatabase>> ProjectDatabaseService::openOnWorker(QString path) const {
  Opened opened = co_await openCheckedOnWorker(std::move(path), false);
  co_return std::move(opened.database);
}

QCoro::Task<ProjectDatabaseService::Opened> ProjectDatabaseService::openWithOpeningTransaction(QString path) const {
  return openCheckedOnWorker(std::move(path), true);
}

}  // namespace zelk
