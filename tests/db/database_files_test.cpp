// Whatever this program does to an open database's files leaves the
// session's locks in place: another program still sees them, so its read
// never takes itself for the last user and removes the live log, and a
// commit made afterwards is in the files a kill leaves.
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_files.h"
#include "database/sql/database_log.h"
#include "support/outside_lock_probe.h"
#include "support/thrown.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace zelk {
namespace {

using testing::locksSeenFromAnotherProcess;
using testing::logSurvivesAnOutsideRead;
using testing::rowsAKillWouldLeave;
using testing::thrownBy;

// Both markers take the same number, so insert(2) adds row 't2' named 'sentence 2'. Different
// numbers keep a test's two commits from clashing on an id.
QString insert(int n) {
  return QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t%1', 'p1', 'sentence %1')").arg(n);
}

// One thing the program does to a live database. It gets the open file's path and an empty folder
// for its output, and may carry expectations of its own.
struct Operation {
  const char* name;
  std::function<void(const QString& file, const QString& elsewhere)> run;
};

const Operation kOperations[] = {
    {"a copy (a backup, an export)",
     [](const QString& file, const QString& elsewhere) {
       sql::copyDatabaseFile(file, elsewhere + QStringLiteral("/one.db"));
     }},
    {"two copies in one session",
     [](const QString& file, const QString& elsewhere) {
       sql::copyDatabaseFile(file, elsewhere + QStringLiteral("/one.db"));
       sql::copyDatabaseFile(file, elsewhere + QStringLiteral("/two.db"));
     }},
    {"the header's reads",
     [](const QString& file, const QString&) {
       EXPECT_TRUE(sql::hasDatabaseHeader(file));
       EXPECT_TRUE(sql::readFileToken(file).has_value());
       // There is a log header to read because the test commits a row before the operation runs.
       EXPECT_TRUE(sql::readLogHeader(file + QStringLiteral("-wal")).has_value());
       EXPECT_EQ(sql::ownershipOfLog(file), sql::LogOwnership::own);
     }},
    {"the lock probe",
     [](const QString& file, const QString&) {
       EXPECT_TRUE(sql::databaseInUse(file));
       EXPECT_TRUE(sql::DatabaseFiles::lockedByAnyone(file, "-shm", 120, 9));
     }},
    {"the checks before a copy and an open",
     [](const QString& file, const QString&) {
       EXPECT_EQ(sql::setAsideLogNotItsOwn(file, QStringLiteral("copy")), std::nullopt);
       EXPECT_TRUE(sql::setAsideLogs(file).empty());
     }},
    {"a scan of the live file",
     [](const QString& file, const QString&) { EXPECT_TRUE(sql::databaseFileIsWhole(file)); }},
    {"a refused replacement (a restore, a move)",
     [](const QString& file, const QString&) {
       EXPECT_TRUE(thrownBy<sql::DatabaseInUseException>([&] { sql::foldLogBeforeReplacing(file); }).has_value());
     }},
};

// POSIX locks belong to the process, and closing any descriptor of a file drops all the locks the
// process holds on it. An operation that opens and closes the live file could strip the session's
// locks without an error, so the locks are looked at from another process. Each operation gets a
// new folder and database.
TEST(DatabaseFilesTest, WhatThisProgramDoesToAnOpenDatabaseLeavesItsSessionsLocksInPlace) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    QTemporaryDir root;
    const QString file = root.path() + QStringLiteral("/p/database/project.db");
    const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    createProjectDatabase(file);
    auto database = ProjectDatabaseService().open(file);
    // An hour's delay keeps the quiet fold from emptying the log while the test looks at it.
    database->setIdleLogFoldDelay(std::chrono::hours(1));
    database->execute(insert(1));
    const testing::OutsideView before = locksSeenFromAnotherProcess(file);
    // If no lock were held at the start, the check after the operation would prove nothing.
    ASSERT_TRUE(before.indexLocked);

    operation.run(file, elsewhere);
    const testing::OutsideView seen = locksSeenFromAnotherProcess(file);
    EXPECT_TRUE(seen.indexLocked);
    // This lock is compared with the earlier view, not required to be held: the operation must
    // only leave it unchanged.
    EXPECT_EQ(seen.fileLocked, before.fileLocked);
    EXPECT_TRUE(logSurvivesAnOutsideRead(file));
    database->execute(insert(2));
    // One row was committed before the operation and one after it; a count of 1 would mean that a
    // commit is missing from the files.
    EXPECT_EQ(rowsAKillWouldLeave(file, QStringLiteral("tags")), 2);
    database->close();
  }
}

}  // namespace
}  // namespace zelk
