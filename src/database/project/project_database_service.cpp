#include "database/project/project_database_service.h"

#include "core/errors.h"
#include "database/project/project_database_errors.h"
#include "database/sql/sql_errors.h"

#include <QFileInfo>

namespace zelk {

std::optional<int> ProjectDatabaseService::schemaVersion(const QString& path) const {
  return readProjectDatabaseSchemaVersion(path);
}

std::unique_ptr<ProjectDatabase> ProjectDatabaseService::open(const QString& path) const {
  const std::optional<int> version = readProjectDatabaseSchemaVersion(path);
  if (!QFileInfo::exists(path)) {
    throw ProjectDatabaseUnavailableException(
        path, std::make_exception_ptr(StateError(QStringLiteral("database file does not exist"))));
  }
  if (version && *version > ProjectDatabase::kSchemaVersion) {
    throw SchemaVersionTooNewException(*version, ProjectDatabase::kSchemaVersion);
  }
  try {
    return openProjectDatabase(path);
  } catch (const FileSystemException&) {
    throw ProjectDatabaseUnavailableException(path, std::current_exception());
  } catch (const sql::SqliteException& error) {
    std::rethrow_exception(classifyProjectDatabaseOpenError(path, error));
  }
}

}  // namespace zelk
