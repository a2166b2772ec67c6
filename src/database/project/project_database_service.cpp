#include "database/project/project_database_service.h"

#include "core/errors.h"
#include "database/project/project_database_errors.h"
#include "database/sql/database_log.h"
#include "database/sql/sql_errors.h"

#include <QFileInfo>

namespace zelk {

namespace {

// As openProjectDatabase; with `opening`, the initialisation's own write
// (the "schemaVersion" row) is made in a transaction handed back there still
// open. It begins once the file is opened and migrated: a migration commits
// on its own.
std::unique_ptr<ProjectDatabase> openProjectDatabaseHolding(const QString& path,
                                                            std::unique_ptr<sql::Transaction>* opening) {
  if (opening == nullptr) return openProjectDatabase(path);
  auto database = std::make_unique<ProjectDatabase>(path);
  try {
    *opening = std::make_unique<sql::Transaction>(*database);
    database->initialize();
  } catch (...) {
    opening->reset();
    database->close();
    throw;
  }
  return database;
}

std::unique_ptr<ProjectDatabase> openChecked(const QString& path, std::unique_ptr<sql::Transaction>* opening) {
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
    return openProjectDatabaseHolding(path, opening);
  } catch (const FileSystemException&) {
    throw ProjectDatabaseUnavailableException(path, std::current_exception());
  } catch (const sql::SqliteException& error) {
    std::rethrow_exception(classifyProjectDatabaseOpenError(path, error));
  }
}

}  // namespace

std::optional<int> ProjectDatabaseService::schemaVersion(const QString& path) const {
  return readProjectDatabaseSchemaVersion(path);
}

std::unique_ptr<ProjectDatabase> ProjectDatabaseService::open(const QString& path) const {
  return openChecked(path, nullptr);
}

std::unique_ptr<ProjectDatabase> ProjectDatabaseService::openWithOpeningTransaction(
    const QString& path, std::unique_ptr<sql::Transaction>& opening) const {
  return openChecked(path, &opening);
}

}  // namespace zelk
