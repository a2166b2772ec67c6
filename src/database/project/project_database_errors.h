#pragma once
// Why a project database could not be opened or created. The app shell shows
// one fixed message per type, so every failure of the opening sequence ends
// as one of these five (or, for a failure outside SQLite and the file
// system, as itself).
#include "core/errors.h"

#include <exception>

namespace zelk {

namespace sql {
class SqliteException;
}

// The file was written by a newer build. It is refused before it is opened
// for writing, so it stays untouched.
class SchemaVersionTooNewException : public ZelkException {
 public:
  SchemaVersionTooNewException(int foundVersion, int supportedVersion);
  QString typeName() const override { return QStringLiteral("SchemaVersionTooNewException"); }
  int foundVersion() const { return m_foundVersion; }
  int supportedVersion() const { return m_supportedVersion; }

 private:
  int m_foundVersion;
  int m_supportedVersion;
};

// The failures that name the database file and keep the error beneath them
// (a SqliteException, a FileSystemException or a StateError).
class ProjectDatabaseAccessException : public ZelkException {
 public:
  const QString& path() const { return m_path; }
  const std::exception_ptr& cause() const { return m_cause; }
  // The cause in its text form, as the message quotes it.
  const QString& causeText() const { return m_causeText; }
  // As the message, quoting the cause's message for the user.
  QString userMessage() const override { return m_userMessage; }

 protected:
  // `message` receives the path and the cause's text.
  ProjectDatabaseAccessException(QString (*message)(const QString& path, const QString& causeText), QString path,
                                 std::exception_ptr cause);

 private:
  ProjectDatabaseAccessException(QString (*message)(const QString& path, const QString& causeText), QString path,
                                 std::exception_ptr cause, QString causeText);

  QString m_userMessage;
  QString m_path;
  std::exception_ptr m_cause;
  QString m_causeText;
};

// Another connection holds the file busy or locked.
class ProjectDatabaseLockedException : public ProjectDatabaseAccessException {
 public:
  ProjectDatabaseLockedException(QString path, std::exception_ptr cause);
  QString typeName() const override { return QStringLiteral("ProjectDatabaseLockedException"); }
};

// The file is not a database this build can read (damaged, not SQLite, or a
// migration statement that does not fit it).
class ProjectDatabaseUnreadableException : public ProjectDatabaseAccessException {
 public:
  ProjectDatabaseUnreadableException(QString path, std::exception_ptr cause);
  QString typeName() const override { return QStringLiteral("ProjectDatabaseUnreadableException"); }
};

// The file or its folder cannot be reached.
class ProjectDatabaseUnavailableException : public ProjectDatabaseAccessException {
 public:
  ProjectDatabaseUnavailableException(QString path, std::exception_ptr cause);
  QString typeName() const override { return QStringLiteral("ProjectDatabaseUnavailableException"); }
};

// The storage refused a write (read-only, I/O error, full disk).
class ProjectDatabaseWriteFailedException : public ProjectDatabaseAccessException {
 public:
  ProjectDatabaseWriteFailedException(QString path, std::exception_ptr cause);
  QString typeName() const override { return QStringLiteral("ProjectDatabaseWriteFailedException"); }
};

// The typed failure for a SQLite error met while opening the database at
// `path`, chosen by its primary result code; returned, not thrown.
std::exception_ptr classifyProjectDatabaseOpenError(const QString& path, const sql::SqliteException& error);

}  // namespace zelk
