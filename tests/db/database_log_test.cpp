// The project database's log and journal stay with their own file: refused
// when they are links or other files' names, folded before the file is
// replaced, set aside when a crash left one that does not fit the file, kept
// out where the file system maps no shared memory, and folded into the file
// when a session goes quiet. SQLite's state is read back with the sqlite3
// shell.
#include "database/project/project_database.h"
#include "database/project/project_database_errors.h"
#include "database/project/project_database_service.h"
#include "database/project/project_read_connection.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_log.h"
#include "database/sql/own_readers.h"
#include "database/sql/sql_errors.h"
#include "support/killed_session.h"
#include "support/no_shared_memory.h"
#include "support/platform_error_capture.h"
#include "support/sqlite_shell.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace zelk {
namespace {

using testing::NoSharedMemory;
using testing::readTextFile;
using testing::sqliteShell;
using testing::thrownBy;

// A connection of "another program": the file in log mode, its statements
// run, closed without folding (as a killed session leaves it), or kept open
// reading.
class OtherConnection {
 public:
  // Log mode is stored in the database file itself, so the file stays in that mode after this
  // connection has closed.
  explicit OtherConnection(const QString& file) {
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // By default the last connection to close folds the log into the file and deletes it. Turning
    // that off is what leaves a log behind, as a kill would.
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    run("PRAGMA journal_mode = WAL");
  }
  ~OtherConnection() { sqlite3_close_v2(m_handle); }
  // A copy would close the same handle a second time.
  OtherConnection(const OtherConnection&) = delete;
  OtherConnection& operator=(const OtherConnection&) = delete;
  void run(const char* sql) { EXPECT_EQ(sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

 private:
  sqlite3* m_handle = nullptr;
};

// The writer closes when the function returns, so the committed rows are then in the "-wal" file
// beside the database and not yet in the database file.
void leaveLog(const QString& file, const char* sql) {
  OtherConnection writer(file);
  writer.run(sql);
}

// The same write made by a session of the app killed right after it: the
// log its record ties to the file.
void leaveSessionLog(const QString& file, const char* sql) { testing::runKilledSession(file, {QString::fromUtf8(sql)}); }

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file. Where a
// log must exist, check its size as well.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder, removed with the fixture, so a log left by one test
// never meets the database of another.
class DatabaseLogTest : public ::testing::Test {
 protected:
  QString path(const QString& name = QStringLiteral("database/project.db")) const {
    return m_folder.path() + QLatin1Char('/') + name;
  }
  // Gives the tag names in alphabetical order, one per line, and an empty string when the table
  // has no rows. The sqlite3 shell is a separate program, so it sees what is in the files and not
  // what a session holds in memory.
  QString tags(const QString& file) { return sqliteShell(file, QStringLiteral("SELECT name FROM tags ORDER BY name")); }

  QTemporaryDir m_folder;
  ProjectDatabaseService m_service;
};

TEST_F(DatabaseLogTest, WithoutSharedMemoryANewProjectOpensAndStaysInRollbackMode) {
  const QString file = path();
  {
    // Shared memory is withheld only inside this block. The checks after it run under normal
    // conditions.
    const NoSharedMemory noSharedMemory;
    createProjectDatabase(file);
    auto database = m_service.open(file);
    EXPECT_FALSE(database->usesWriteAheadLog());
    database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'written')"));
    database->close();
  }
  EXPECT_EQ(tags(file), QStringLiteral("written\n"));
  // A new connection reports "delete" only when the file is not marked for log mode, so this shows
  // that the session never left that mark behind.
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete\n"));
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
}

TEST_F(DatabaseLogTest, AProjectAnEarlierOpenLeftInLogModeOpensWithoutSharedMemoryAndIsOneFileAgain) {
  const QString file = path();
  createProjectDatabase(file);
  leaveLog(file, "INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'only in the log')");
  // Without rows waiting in the log, the test would pass without anything having been folded.
  ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
  {
    const NoSharedMemory noSharedMemory;
    // Twice: the second open finds the file as the first left it.
    for (int open = 0; open < 2; ++open) {
      auto database = m_service.open(file);
      EXPECT_FALSE(database->usesWriteAheadLog());
      // The first open sees the one row from the log; the second sees that row and the one the
      // first open added, so 1 + 0 and then 1 + 1.
      EXPECT_EQ(database->query(QStringLiteral("SELECT name FROM tags")).size(), static_cast<std::size_t>(1 + open));
      database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES (?, 'p1', 'later')"),
                        {QStringLiteral("open%1").arg(open)});
      database->close();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete\n"));
  // One row comes from the log and one from each open. A missing line would mean that a fold or a
  // rollback-mode commit was lost.
  EXPECT_EQ(tags(file), QStringLiteral("later\nlater\nonly in the log\n"));
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok\n"));
}

// Runs three suffixes with three kinds of side file, nine cases in all. Writing through a link
// would change a file outside the project, so a refusal is not enough: the outside file is
// compared byte for byte as well.
TEST_F(DatabaseLogTest, ASideFileThatIsALinkOrNoRegularFileIsRefusedAndTheOutsideFileKeepsItsBytes) {
  enum class Kind { hardLink, symbolicLink, fifo };
  const struct {
    const char* suffix;
    Kind kind;
  } cases[] = {{"-wal", Kind::hardLink},     {"-shm", Kind::hardLink},     {"-journal", Kind::hardLink},
               {"-wal", Kind::symbolicLink}, {"-shm", Kind::symbolicLink}, {"-journal", Kind::symbolicLink},
               {"-wal", Kind::fifo},         {"-shm", Kind::fifo},         {"-journal", Kind::fifo}};
  // 43 bytes repeated 1300 times make 55,900, so an overwrite, a truncation or an addition
  // anywhere in the file shows in the comparison.
  const QByteArray outsideBytes = QByteArray("an outside file that must keep these bytes\n").repeated(1300);
  for (const auto& item : cases) {
    const QString label = QLatin1String(item.suffix) + QStringLiteral(" kind %1").arg(static_cast<int>(item.kind));
    SCOPED_TRACE(label.toStdString());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("database/project.db"));
    createProjectDatabase(file);
    const QString outside = folder.filePath(QStringLiteral("outside.bin"));
    testing::writeTextFile(outside, outsideBytes);
    const QByteArray side = QFile::encodeName(file + QLatin1String(item.suffix));
    const QByteArray target = QFile::encodeName(outside);
    // For both links the outside file is the target and the side file's name is the new entry. The
    // fifo has no tie to the outside file; there the refusal itself is what counts.
    switch (item.kind) {
      case Kind::hardLink: ASSERT_EQ(::link(target.constData(), side.constData()), 0); break;
      case Kind::symbolicLink: ASSERT_EQ(::symlink(target.constData(), side.constData()), 0); break;
      case Kind::fifo: ASSERT_EQ(::mkfifo(side.constData(), 0600), 0); break;
    }

    // The whole session is inside the call, since the refusal may come from the open, from one of
    // the edits or from the close. Fifty edits give a side file that is first needed by a write
    // the chance to be met.
    const auto refused = thrownBy<ProjectDatabaseAccessException>([&] {
      auto database = m_service.open(file);
      for (int edit = 0; edit < 50; ++edit) {
        database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES (?, 'p1', 'edit')"),
                          {QStringLiteral("t%1").arg(edit)});
      }
      database->close();
    });
    ASSERT_TRUE(refused.has_value());
    // The outer exception speaks of the project's database; the file system error it carries has
    // to be thrown again to be looked at by type.
    const auto cause = thrownBy<FileSystemException>([&] { std::rethrow_exception(refused->cause()); });
    ASSERT_TRUE(cause.has_value()) << refused->message().toStdString();
    EXPECT_EQ(cause->kind(), FileSystemErrorKind::AccessDenied);
    // The error names the side file, not the database, so the user can tell which file is in the
    // way.
    EXPECT_EQ(cause->path(), file + QLatin1String(item.suffix));
    EXPECT_EQ(bytesOf(outside), outsideBytes);
    // This removes the side file's own entry and leaves the outside file alone. It must go before
    // the next line, or the sqlite3 shell would meet the same link or fifo.
    ASSERT_EQ(::unlink(side.constData()), 0);
    // No row is there, so none of the edits got into the database before the refusal.
    EXPECT_EQ(tags(file), QString());
  }
}

TEST_F(DatabaseLogTest, ALogLeftBesideAnOlderCopyOfTheFileIsSetAsideAndNeverPlayedIntoIt) {
  const QString file = path();
  createProjectDatabase(file);
  sqliteShell(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                                   "INSERT INTO tags (id, project_id, name) SELECT 'y' || i, 'p1', 'yesterday' FROM n;"));
  const QString yesterday = path(QStringLiteral("yesterday.db"));
  // This copy is the older state that is put back later, with its 20 rows.
  ASSERT_TRUE(QFile::copy(file, yesterday));
  // Today: many more rows, folded at a close, then a session killed with
  // its edits still in the log.
  sqliteShell(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                   "INSERT INTO tags (id, project_id, name) SELECT 't' || i, 'p1', "
                                   "printf('%.200c', 'x') FROM n;"));
  // The update touches all 3,020 rows, yesterday's 20 and today's 3,000 with names of 200
  // characters. The log therefore holds pages of a database far larger than the older copy; played
  // into that copy, they would mix two states of the file.
  leaveLog(file, "UPDATE tags SET name = name || ' edited today'");
  // Kept for comparison: the log set aside must hold the same bytes, so that nothing of the user's
  // is lost.
  const QByteArray log = bytesOf(file + QStringLiteral("-wal"));
  ASSERT_GT(log.size(), 0);
  // The user puts back their own older copy.
  ASSERT_TRUE(QFile::remove(file));
  // Only the database file is exchanged. Today's log still lies beside it under the name SQLite
  // would look for.
  ASSERT_TRUE(QFile::copy(yesterday, file));

  // Called directly, ahead of the open, so that the test can see the path of the file set aside.
  const std::optional<QString> aside = sql::setAsideUnfittingLog(file);
  ASSERT_TRUE(aside.has_value());
  EXPECT_TRUE(aside->startsWith(file + QStringLiteral("-wal.unfitting-")));
  EXPECT_EQ(bytesOf(*aside), log);
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
  auto database = m_service.open(file);
  EXPECT_TRUE(database->quickCheck());
  // If the log had been played in, these names would read "yesterday edited today" and the count
  // would be 0 and not 20.
  EXPECT_EQ(database->query(QStringLiteral("SELECT count(*) FROM tags WHERE name = 'yesterday'")).at(0).at(0),
            sql::SqlValue(20LL));
  database->close();
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok\n"));
}

// A log with no record: the app's own session's, whose rounds each begin
// with the file's first page, is played; another program's, which cannot
// show which state of the file it was written for, is set aside rather than
// played on a guess.
TEST_F(DatabaseLogTest, ALogThatFitsItsFileStaysAndIsPlayedIn) {
  // A plain function pointer is enough for leave: leaveLog fits as it is, and the lambda converts
  // because it captures nothing.
  struct Case {
    const char* name;
    void (*leave)(const QString&, const char*);
    bool played;
  };
  const Case cases[] = {{"the app's own session's log, its record lost",
                         [](const QString& file, const char* sql) {
                           leaveSessionLog(file, sql);
                           // The record is removed only after the session has ended, so the log is
                           // the session's own but nothing beside it says so.
                           QFile::remove(sql::logOwnerRecordPath(file));
                         },
                         true},
                        {"another program's log", leaveLog, false}};
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("database/project.db"));
    createProjectDatabase(file);
    item.leave(file, "INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'typed before the crash')");
    const QByteArray log = bytesOf(file + QStringLiteral("-wal"));

    const std::optional<QString> aside = sql::setAsideUnfittingLog(file);
    // A path comes back exactly when the log was moved away, which is the case that must not be
    // played.
    EXPECT_EQ(aside.has_value(), !item.played);
    if (aside) {
      EXPECT_EQ(bytesOf(*aside), log);
    }
    // A file that does not exist has size 0 here, so the check covers both a log that stayed and
    // one that was moved.
    EXPECT_EQ(QFileInfo(file + QStringLiteral("-wal")).size() > 0, item.played);
    auto database = m_service.open(file);
    database->close();
    // The open and the close fold a log that stayed, so its row is in the table. For the log set
    // aside the table is empty, and the text with it.
    EXPECT_EQ(tags(file), item.played ? QStringLiteral("typed before the crash\n") : QString());
  }
}

TEST_F(DatabaseLogTest, BeforeTheFileIsReplacedItsLogIsFoldedOrTheReplacementRefusedWhileAnotherProgramReads) {
  const QString file = path();
  createProjectDatabase(file);
  leaveSessionLog(file, "INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'in the log')");
  {
    // The reader has finished its statement and has no transaction open; being connected is enough
    // for the replacement to be refused.
    OtherConnection reader(file);
    reader.run("SELECT count(*) FROM tags");
    const QByteArray log = bytesOf(file + QStringLiteral("-wal"));
    const auto refused = thrownBy<sql::DatabaseInUseException>([&] { sql::foldLogBeforeReplacing(file); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message(),
              QStringLiteral("another program is reading this project's database; close it and try again"));
    // The refusal comes before anything is changed, so the log is still whole for the next try.
    EXPECT_EQ(bytesOf(file + QStringLiteral("-wal")), log);
  }
  // The reader closed at the end of the block without folding, so the log is still there and the
  // same call now goes through.
  sql::foldLogBeforeReplacing(file);
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
  // The file alone holds what was in the log.
  const QString alone = path(QStringLiteral("alone.db"));
  // The copy takes the database file without any side file, so a row found in it must have been
  // folded.
  ASSERT_TRUE(QFile::copy(file, alone));
  EXPECT_EQ(tags(alone), QStringLiteral("in the log\n"));
}

TEST_F(DatabaseLogTest, ACloseThatCannotFoldTheLogSaysSoInTheDiagnostics) {
  const QString file = path();
  createProjectDatabase(file);
  auto database = m_service.open(file);
  database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'saved')"));
  // This second connection stays open over the close, so the session is not the last user and
  // cannot remove the log.
  OtherConnection reader(file);
  reader.run("SELECT count(*) FROM tags");
  // Capturing starts just before the close, so messages from the open or the insert are not
  // counted.
  const testing::PlatformErrorCapture diagnostics;
  database->close();
  // This must stop the test when it fails, since the next line reads the first text of the list.
  ASSERT_EQ(diagnostics.texts().size(), 1);
  EXPECT_TRUE(diagnostics.texts().front().contains(QStringLiteral("log stays beside it")))
      << diagnostics.texts().front().toStdString();
}

TEST_F(DatabaseLogTest, WithoutSharedMemoryACopyOfAFileLeftInLogModeHoldsWhatIsOnlyInTheLog) {
  const QString file = path();
  createProjectDatabase(file);
  leaveSessionLog(file, "INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'only in the log')");
  const QString copy = path(QStringLiteral("copy.db"));
  {
    const NoSharedMemory noSharedMemory;
    // The row is only in the log, so copying the bytes of the database file alone would lose it.
    sql::copyDatabaseFile(file, copy);
  }
  EXPECT_EQ(tags(copy), QStringLiteral("only in the log\n"));
  EXPECT_EQ(sqliteShell(copy, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok\n"));
  // The file is left as its open leaves it: one file holding the log.
  for (const char* side : sql::kSideFileSuffixes) EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(side))) << side;
  EXPECT_EQ(tags(file), QStringLiteral("only in the log\n"));
}

// A worker of this program reads for longer than another program is waited
// for: it ends by itself, so the fold waits for it and never refuses,
// whichever way the reader was opened.
TEST_F(DatabaseLogTest, BeforeTheFileIsReplacedThisProgramsOwnReaderIsWaitedFor) {
  // Each reader reports through the promise once its read is under way. BEGIN alone takes no lock
  // in SQLite; the SELECT starts the read, so the promise is set after it.
  const std::pair<const char*, std::function<void(const QString&, std::promise<void>&)>> readers[] = {
      {"a connection counted as this program's reader",
       [](const QString& file, std::promise<void>& reading) {
         // Declared before the connection, so it is destroyed after it: the reader is counted for
         // as long as its connection is open.
         const sql::OwnReader own(file);
         OtherConnection reader(file);
         reader.run("BEGIN");
         reader.run("SELECT count(*) FROM tags");
         reading.set_value();
         std::this_thread::sleep_for(std::chrono::milliseconds(2600));
         reader.run("COMMIT");
       }},
      {"the project's read connection (a worker's)",
       [](const QString& file, std::promise<void>& reading) {
         // No OwnReader is made here, so opening the project's read connection must by itself be
         // enough for the fold to wait.
         const std::unique_ptr<sql::Database> reader = openProjectReadConnection(file);
         reader->execute(QStringLiteral("BEGIN"));
         reader->query(QStringLiteral("SELECT count(*) FROM tags"));
         reading.set_value();
         std::this_thread::sleep_for(std::chrono::milliseconds(2600));
         reader->execute(QStringLiteral("COMMIT"));
       }},
  };
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    // The first eight characters name a folder for each case, "a connec" and "the proj", so the
    // two readers never share a database.
    const QString file = path(QString::fromLatin1(name).left(8) + QStringLiteral("/project.db"));
    createProjectDatabase(file);
    leaveLog(file, "INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'in the log')");
    std::promise<void> reading;
    // C++17 does not let a lambda capture a structured binding by reference, hence the copy of
    // read under the same name.
    std::thread worker([&, read = read] { read(file, reading); });
    // Without this wait the fold could finish before the reader has begun, and there would be
    // nothing to wait for.
    reading.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    const auto refused = thrownBy<sql::DatabaseInUseException>([&] { sql::foldLogBeforeReplacing(file); });
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the checks: an ASSERT that returned with the thread still running would end
    // the whole test program.
    worker.join();
    // The message is only evaluated when the check fails, that is, when there is an exception to
    // read it from.
    EXPECT_FALSE(refused.has_value()) << refused->message().toStdString();
    // The reader holds on for 2,600 ms from about the moment the clock starts; asking for 2,000
    // leaves 600 ms for slow scheduling.
    EXPECT_GE(waited, std::chrono::milliseconds(2000));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    const QString alone = path(QString::fromLatin1(name).left(8) + QStringLiteral("/alone.db"));
    ASSERT_TRUE(QFile::copy(file, alone));
    EXPECT_EQ(tags(alone), QStringLiteral("in the log\n"));
  }
}

// A reader that began before the last commit keeps it out of the quiet
// fold; once that reader ends, the file alone gets it without another
// commit.
TEST_F(DatabaseLogTest, AFoldThatMetAReaderIsTriedAgainOnceTheReaderHasGone) {
  const QString file = path();
  createProjectDatabase(file);
  auto database = m_service.open(file);
  ASSERT_TRUE(database->usesWriteAheadLog());
  // With a delay of 50 ms the 400 ms pause below is long enough for a fold to be tried while the
  // reader is in the way.
  database->setIdleLogFoldDelay(std::chrono::milliseconds(50));
  OtherConnection reader(file);
  reader.run("BEGIN");
  reader.run("SELECT count(*) FROM tags");
  // Committed after the reader took its view, so the fold may not carry this row into the file
  // until that view ends.
  database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'last commit')"));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  reader.run("COMMIT");
  const QString alone = path(QStringLiteral("alone.db"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  QString found;
  // Looks again every 50 ms for at most 5 seconds. No commit is made in the loop, so the row can
  // only arrive by a repeated fold.
  while (found != QStringLiteral("last commit\n") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // QFile::copy does not overwrite, so the last round's copy has to go first.
    QFile::remove(alone);
    ASSERT_TRUE(QFile::copy(file, alone));
    found = tags(alone);
  }
  EXPECT_EQ(found, QStringLiteral("last commit\n"));
  database->close();
}

TEST_F(DatabaseLogTest, AfterAQuietPauseTheFileAloneHoldsTheLastCommit) {
  const QString file = path();
  createProjectDatabase(file);
  auto database = m_service.open(file);
  ASSERT_TRUE(database->usesWriteAheadLog());
  database->setIdleLogFoldDelay(std::chrono::milliseconds(100));
  database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'last commit')"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for the fold counter and not for a fixed time, so a slow machine gets up to 10 seconds
  // and a fast one goes on at once.
  while (database->idleLogFolds() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(database->idleLogFolds(), 0);
  const QString alone = path(QStringLiteral("alone.db"));
  ASSERT_TRUE(QFile::copy(file, alone));
  // The session is still open here, so the row got into the file by the quiet fold and not by a
  // close.
  EXPECT_EQ(tags(alone), QStringLiteral("last commit\n"));
  // The session goes on writing beside it.
  database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t2', 'p1', 'after')"));
  database->close();
  // Both rows are there, "after" first because the names are sorted, so the fold did not disturb
  // the commit that followed it.
  EXPECT_EQ(tags(file), QStringLiteral("after\nlast commit\n"));
}

}  // namespace
}  // namespace zelk
