// The line a screen shows for a failure is in the user's words: whatever
// failed (SQLite, the file system, a state or argument check, a project
// database that cannot be written, an AI provider), no line carries a type
// name ("StateError: ", "Bad state: "), SQLite's own text or the statement
// that failed. Every failure line of the screens goes through these helpers:
// the notices of actions, the error states of lists and sheets, the AI
// queue's stored job errors.
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "database/project/project_database_errors.h"
#include "database/sql/sql_errors.h"

#include <QRegularExpression>

#include <cerrno>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace zelk {
namespace {

const QString kLinePath = QStringLiteral("/projects/a.zelkproject/database/project.db");

// What a failure line must never show.
QStringList codeWordsIn(const QString& line) {
  QStringList found;
  static const QRegularExpression kTypePrefix(QStringLiteral("\\b[A-Z][A-Za-z]*(Error|Exception): "));
  if (kTypePrefix.match(line).hasMatch()) found << QStringLiteral("a type's name");
  for (const char* text : {"Bad state: ", "Invalid argument(s): ", "Unsupported operation: ", "attempt to write",
                           "database is locked", "(code ", "INSERT ", "UPDATE ", "SELECT ", "path = ",
                           "OS Error"}) {
    if (line.contains(QLatin1String(text))) found << QString::fromLatin1(text);
  }
  return found;
}

TEST(FailureLines, NoLineShowsATypeNameALibraryMessageOrAStatement) {
  const auto readOnly = std::make_exception_ptr(sql::SqliteException(
      SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"),
      QStringLiteral("INSERT INTO \"character_modes\" (\"id\") VALUES (?)")));
  const auto locked = std::make_exception_ptr(
      sql::SqliteException(SQLITE_BUSY, QStringLiteral("database is locked"), QStringLiteral("UPDATE \"assets\"")));
  const struct {
    const char* what;
    std::exception_ptr error;
    const char* line;
  } cases[] = {
      {"a write to a read-only database", readOnly, "The project's files are read-only, so nothing could be saved."},
      {"a busy database", locked, "The project is busy with another change. Try again in a moment."},
      {"a full disk", std::make_exception_ptr(sql::SqliteException(SQLITE_FULL, QStringLiteral("database or disk is full"))),
       "The disk is full."},
      {"a refused state", std::make_exception_ptr(StateError(QStringLiteral("Project is open read-only"))),
       "Project is open read-only"},
      {"a refused argument", std::make_exception_ptr(ArgumentError(QStringLiteral("Name must not be empty"))),
       "Name must not be empty"},
      {"a file that cannot be written",
       std::make_exception_ptr(FileSystemException::fromErrno(ENOSPC, QStringLiteral("Cannot write file"),
                                                              QStringLiteral("/projects/a/poster.json"))),
       "Cannot write file: /projects/a/poster.json (No space left on device)"},
      {"a file that is not what it should be",
       std::make_exception_ptr(FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Not a regular file"),
                                                   QStringLiteral("/projects/a/poster.json"), QString())),
       "Not a regular file: /projects/a/poster.json"},
      {"a project database that rejects writes",
       std::make_exception_ptr(ProjectDatabaseWriteFailedException(kLinePath, readOnly)), nullptr},
      {"a project database held by another writer",
       std::make_exception_ptr(ProjectDatabaseLockedException(kLinePath, locked)), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString line = userErrorText(c.error);
    EXPECT_EQ(codeWordsIn(line), QStringList()) << line.toStdString();
    if (c.line != nullptr) {
      EXPECT_EQ(line, QString::fromUtf8(c.line));
    }
    // The notices of actions say the same.
    EXPECT_EQ(async::failureMessage(c.error), line);
  }
}

}  // namespace
}  // namespace zelk
