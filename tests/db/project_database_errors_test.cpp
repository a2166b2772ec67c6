// Which typed failure a SQLite error of the opening sequence becomes, by its
// primary result code (extended codes included), and the exact messages.
#include "database/project/project_database_errors.h"
#include "database/sql/sql_errors.h"

#include <sqlite3.h>

namespace zelk {
namespace {

// The test creates no file here; the path is passed in and then looked for in path() and in the
// messages.
const QString kPath = QStringLiteral("/projects/a.zelkproject/database/project.db");

// Every case wraps a code in a SqliteException and has it classified. An extended code carries its
// primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY,
// hence Locked. The low byte does not settle everything: SQLITE_IOERR_SHMMAP and
// SQLITE_IOERR_SHMOPEN share theirs with SQLITE_IOERR yet must come out as Unavailable, so they
// have to be told apart before the code is masked.
TEST(ProjectDatabaseErrors, SqliteCodesMapToTheFourAccessFailures) {
  enum Expected { Locked, WriteFailed, Unavailable, Unreadable };
  const struct {
    int code;
    Expected expected;
  } cases[] = {
      {SQLITE_BUSY, Locked},           {SQLITE_LOCKED, Locked},         {SQLITE_BUSY_SNAPSHOT, Locked},
      {SQLITE_LOCKED_SHAREDCACHE, Locked},
      {SQLITE_READONLY, WriteFailed},  {SQLITE_IOERR, WriteFailed},     {SQLITE_FULL, WriteFailed},
      {SQLITE_IOERR_FSYNC, WriteFailed}, {SQLITE_READONLY_DBMOVED, WriteFailed},
      {SQLITE_CANTOPEN, Unavailable},  {SQLITE_CANTOPEN_ISDIR, Unavailable},
      {SQLITE_IOERR_SHMMAP, Unavailable}, {SQLITE_IOERR_SHMOPEN, Unavailable},
      {SQLITE_CORRUPT, Unreadable},    {SQLITE_NOTADB, Unreadable},     {SQLITE_ERROR, Unreadable},
      {SQLITE_CONSTRAINT_PRIMARYKEY, Unreadable}, {SQLITE_PERM, Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const sql::SqliteException cause(c.code, QStringLiteral("boom"), QStringLiteral("SELECT 1"));
    const std::exception_ptr result = classifyProjectDatabaseOpenError(kPath, cause);
    // Has to stop the test here, because rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_TRUE(result);
    try {
      // Rethrowing is the way to look inside an exception_ptr. Catching by reference to the base
      // class keeps the real type for the casts below; a type outside that base would leave the
      // test as a failure.
      std::rethrow_exception(result);
    } catch (const ProjectDatabaseAccessException& error) {
      // Runs parallel to `matches`, so both arrays must keep the same order. For SQLITE_BUSY the
      // casts have to give true, false, false, false: one kind fits and the other three do not,
      // which also rules out one failure type deriving from another.
      const Expected kinds[] = {Locked, WriteFailed, Unavailable, Unreadable};
      const bool matches[] = {dynamic_cast<const ProjectDatabaseLockedException*>(&error) != nullptr,
                              dynamic_cast<const ProjectDatabaseWriteFailedException*>(&error) != nullptr,
                              dynamic_cast<const ProjectDatabaseUnavailableException*>(&error) != nullptr,
                              dynamic_cast<const ProjectDatabaseUnreadableException*>(&error) != nullptr};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(matches[i], kinds[i] == c.expected) << error.toString().toStdString();
      EXPECT_EQ(error.path(), kPath);
      try {
        std::rethrow_exception(error.cause());
      } catch (const sql::SqliteException& original) {
        // The cause must still hold the full code, 517 and not 5 for a busy snapshot.
        EXPECT_EQ(original.extendedResultCode(), c.code);
      }
    }
  }
}

TEST(ProjectDatabaseErrors, MessagesQuoteThePathAndTheCause) {
  // Built without a statement, so the expected cause text has just the message and the code;
  // SQLITE_BUSY is 5.
  const sql::SqliteException cause(SQLITE_BUSY, QStringLiteral("database is locked"));
  const auto ptr = std::make_exception_ptr(cause);
  const QString causeText = QStringLiteral("SqliteException: database is locked (code 5)");
  // The exceptions are built directly, without the classifier. The same busy cause goes into all
  // four, which shows that the wording follows the exception type and not the code.
  EXPECT_EQ(ProjectDatabaseLockedException(kPath, ptr).toString(),
            QStringLiteral("ProjectDatabaseLockedException: database at ") + kPath +
                QStringLiteral(" is locked by another writer (") + causeText + QLatin1Char(')'));
  EXPECT_EQ(ProjectDatabaseUnreadableException(kPath, ptr).toString(),
            QStringLiteral("ProjectDatabaseUnreadableException: database at ") + kPath +
                QStringLiteral(" is not a readable SQLite database (") + causeText + QLatin1Char(')'));
  EXPECT_EQ(ProjectDatabaseUnavailableException(kPath, ptr).toString(),
            QStringLiteral("ProjectDatabaseUnavailableException: storage at ") + kPath +
                QStringLiteral(" is not reachable (") + causeText + QLatin1Char(')'));
  EXPECT_EQ(ProjectDatabaseWriteFailedException(kPath, ptr).toString(),
            QStringLiteral("ProjectDatabaseWriteFailedException: storage backing ") + kPath +
                QStringLiteral(" rejected a write (") + causeText + QLatin1Char(')'));
  EXPECT_EQ(ProjectDatabaseWriteFailedException(kPath, ptr).causeText(), causeText);
  // The version found comes first and the supported one second; swapped arguments would turn the
  // sentence round.
  EXPECT_EQ(SchemaVersionTooNewException(70, 62).toString(),
            QStringLiteral("SchemaVersionTooNewException: database schema v70 is newer than the supported v62; "
                           "upgrade the application before opening this project"));
}

}  // namespace
}  // namespace zelk
