/*
 * Turns a failure met while opening a project database into a typed exception that carries the
 * path, the cause and two texts. The classifier picks a type from the SQLite result code, and that
 * type's constructor passes one of the message functions to the shared base. The base runs the
 * function twice, once with the cause's full text and once with its text for the user.
 */
#include "database/project/project_database_errors.h"

#include "core/diagnostics/error_hooks.h"
#include "database/sql/database_log.h"
#include "database/sql/sql_errors.h"

#include <sqlite3.h>

namespace zelk {

namespace {

// Rethrowing is how the type behind an exception_ptr is found. A null cause gives an empty text,
// so the messages then end in "()".
QString textOf(const std::exception_ptr& cause) {
  if (!cause) return {};
  try {
    std::rethrow_exception(cause);
  } catch (const ZelkException& error) {
    return error.toString();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
  }
  // Reached only when the thrown object is neither a ZelkException nor a std::exception.
  return QStringLiteral("unknown error");
}

// Joined with + rather than chained arg() calls, so a path holding "%1" or "%2" stays as it is.
QString lockedMessage(const QString& path, const QString& cause) {
  return QStringLiteral("database at ") + path + QStringLiteral(" is locked by another writer (") + cause +
         QLatin1Char(')');
}

QString unreadableMessage(const QString& path, const QString& cause) {
  return QStringLiteral("database at ") + path + QStringLiteral(" is not a readable SQLite database (") + cause +
         QLatin1Char(')');
}

QString unavailableMessage(const QString& path, const QString& cause) {
  return QStringLiteral("storage at ") + path + QStringLiteral(" is not reachable (") + cause + QLatin1Char(')');
}

QString writeFailedMessage(const QString& path, const QString& cause) {
  return QStringLiteral("storage backing ") + path + QStringLiteral(" rejected a write (") + cause + QLatin1Char(')');
}

}  // namespace

// With 63 found and 62 supported the text reads "database schema v63 is newer than the supported
// v62".
SchemaVersionTooNewException::SchemaVersionTooNewException(int foundVersion, int supportedVersion)
    : ZelkException(QStringLiteral("database schema v%1 is newer than the supported v%2; upgrade the application "
                                   "before opening this project")
                        .arg(foundVersion)
                        .arg(supportedVersion)),
      m_foundVersion(foundVersion),
      m_supportedVersion(supportedVersion) {}

// The cause is copied, not moved: textOf reads it in the same argument list, whose evaluation
// order is unspecified.
ProjectDatabaseAccessException::ProjectDatabaseAccessException(QString (*message)(const QString&, const QString&),
                                                               QString path, std::exception_ptr cause)
    : ProjectDatabaseAccessException(message, std::move(path), cause, textOf(cause)) {}

// Members initialise in declaration order, after the base. Both messages must be built before
// path, cause and causeText are moved from, so m_userMessage has to stay declared first.
ProjectDatabaseAccessException::ProjectDatabaseAccessException(QString (*message)(const QString&, const QString&),
                                                               QString path, std::exception_ptr cause,
                                                               QString causeText)
    : ZelkException(message(path, causeText)),
      m_userMessage(message(path, cause ? userErrorText(cause) : QString())),
      m_path(std::move(path)),
      m_cause(std::move(cause)),
      m_causeText(std::move(causeText)) {}

ProjectDatabaseLockedException::ProjectDatabaseLockedException(QString path, std::exception_ptr cause)
    : ProjectDatabaseAccessException(&lockedMessage, std::move(path), std::move(cause)) {}

ProjectDatabaseUnreadableException::ProjectDatabaseUnreadableException(QString path, std::exception_ptr cause)
    : ProjectDatabaseAccessException(&unreadableMessage, std::move(path), std::move(cause)) {}

ProjectDatabaseUnavailableException::ProjectDatabaseUnavailableException(QString path, std::exception_ptr cause)
    : ProjectDatabaseAccessException(&unavailableMessage, std::move(path), std::move(cause)) {}

ProjectDatabaseWriteFailedException::ProjectDatabaseWriteFailedException(QString path, std::exception_ptr cause)
    : ProjectDatabaseAccessException(&writeFailedMessage, std::move(path), std::move(cause)) {}

std::exception_ptr classifyProjectDatabaseOpenError(const QString& path, const sql::SqliteException& error) {
  std::exception_ptr cause = std::make_exception_ptr(error);
  // The storage refused no write: it maps no shared memory for the log.
  if (sql::isSharedMemoryFailure(error.extendedResultCode())) {
    // Has to come before the switch: SQLITE_IOERR_SHMMAP, for one, has the primary code
    // SQLITE_IOERR and would end as a refused write.
    return std::make_exception_ptr(ProjectDatabaseUnavailableException(path, std::move(cause)));
  }
  switch (error.resultCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return std::make_exception_ptr(ProjectDatabaseLockedException(path, std::move(cause)));
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL: return std::make_exception_ptr(ProjectDatabaseWriteFailedException(path, std::move(cause)));
    case SQLITE_CANTOPEN: return std::make_exception_ptr(ProjectDatabaseUnavailableException(path, std::move(cause)));
    // Takes corrupt and non-database files, and also plain SQL errors, such as a failing migration
    // statement.
    default: return std::make_exception_ptr(ProjectDatabaseUnreadableException(path, std::move(cause)));
  }
}

}  // namespace zelk
