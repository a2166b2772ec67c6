// A log left beside a project database is played only into the file it
// was written for: at the open, and in a copy (a backup, an export) taken
// before any open. Each case is what a user or a sync tool really does to
// the files of a killed session; the sqlite3 shell reads back the result.
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/project_read_connection.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_log.h"
#include "database/sql/log_flusher.h"
#include "database/sql/own_readers.h"
#include "support/killed_session.h"
#include "support/sqlite_shell.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>

namespace zelk {
namespace {

using testing::bytesOrNothing;
using testing::copyOverInPlace;
using testing::runClosedSession;
using testing::runKilledSession;
using testing::sqliteShell;

// Builds the statement as text, because the session helpers take their steps as strings. The name
// is taken by value and its quotes are doubled, so ORIGINAL'S SENTENCE becomes 'ORIGINAL''S
// SENTENCE' inside the literal. The id is not escaped and must hold no quote. Both values go in
// through one call of arg, so a percent sign and digit in the name would not be filled in again.
QString insert(const QString& id, QString name) {
  return QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('%1', 'p1', '%2')")
      .arg(id, name.replace(QLatin1Char('\''), QStringLiteral("''")));
}

// The recursive query counts 1 to count, so ids run from prefix1 upward; a count below 1 would
// still give one row. SQLite's printf repeats the character by its precision, which puts 200 x's
// after the name: 200 rows bring over 40,000 bytes, enough to spread over pages of their own. arg
// leaves the %.200c alone, as it is no numbered place.
QString insertMany(int count, const QString& prefix, const QString& name) {
  return QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO tags (id, project_id, name) SELECT '%2' || i, 'p1', '%3' || printf('%.200c', 'x') FROM n")
      .arg(count)
      .arg(prefix, name);
}

// What the file holds, one line per distinct name with its count.
QString contentOf(const QString& file) {
  // Names are cut to 40 characters before they are grouped, so the padding of insertMany stays
  // short in the expected texts: "first" keeps 35 of its x's, "before" 34, "many" 36. ORDER BY 1
  // sorts by the whole printed line, byte by byte, so capitals come before small letters and
  // ORIGINAL'S SENTENCE stands ahead of shared. The shell is an ordinary SQLite reader: a log
  // still lying beside the file takes part in what it reads.
  return sqliteShell(file, QStringLiteral("SELECT substr(name, 1, 40) || ' x' || count(*) FROM tags "
                                          "GROUP BY substr(name, 1, 40) ORDER BY 1"));
}

// QFile::copy refuses a target that exists, hence the removal first; the target is then a new file
// at that name. The assertion ends just this helper, so a caller runs on after a failed copy, with
// the test already marked as failed.
void copyFile(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).absolutePath());
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

// One arrangement of files and the answer it must get. Both table tests call arrange again in a
// fresh root, so it may use nothing outside that root, and it must leave a log with bytes in it
// beside the file it returns, which the tests assert before anything else.
struct LogCase {
  const char* name;
  // Builds the files under the folder and returns the project database.
  std::function<QString(const QString& root)> arrange;
  // What the database holds once the log was dealt with.
  QString expected;
  // True where the log was not written for the file as it now stands: it must then be moved away
  // whole and expected holds the file's own rows. False where the log is the file's own and its
  // commits must show up in expected.
  bool setAside;
};

// Gives each name a folder of its own under the root, so the log and the owner record, whose names
// derive from the database's, cannot meet those of another project in the same case.
QString project(const QString& root, const char* name) {
  return root + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/database/project.db");
}

// The original and a copy of it, each worked on; the copy's session killed
// and its log (with its record, as a folder sync brings it) beside the
// original.
QString originalWithCopysLog(const QString& root, const QStringList& copyStatements, bool withRecord = false) {
  const QString original = project(root, "original");
  createProjectDatabase(original);
  // Committed before the copy is made, so both files share this row and a common past; what tells
  // them apart comes later.
  runClosedSession(original, {insert("s", "shared")});
  const QString copy = project(root, "copy");
  copyFile(original, copy);
  if (withRecord) copyFile(original + QStringLiteral(".log-owner"), copy + QStringLiteral(".log-owner"));
  runKilledSession(copy, copyStatements);
  // The original moves on after the copy was taken. From here the two files differ, and the copy's
  // log, written on top of the shared state alone, no longer fits the original although both have
  // the same schema and the same first rows.
  runClosedSession(original, {insert("o", "ORIGINAL'S SENTENCE")});
  copyFile(copy + QStringLiteral("-wal"), original + QStringLiteral("-wal"));
  // The record now beside the original is the one that lay beside the copy during its killed
  // session. Log and record therefore come from the same place, and their agreeing with each other
  // says nothing about the database file between them.
  if (withRecord) copyFile(copy + QStringLiteral(".log-owner"), original + QStringLiteral(".log-owner"));
  return original;
}

// A whole other database's log, every page of it in the log, beside this
// project, whose record is then changed by `record`.
QString otherDatabasesLog(const QString& root, const std::function<void(const QString& file)>& record) {
  const QString file = project(root, "p");
  createProjectDatabase(file);
  runClosedSession(file, {insert("a", "this project's")});
  const QString other = root + QStringLiteral("/elsewhere/other.db");
  QDir().mkpath(QFileInfo(other).absolutePath());
  sqlite3* handle = nullptr;
  EXPECT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &handle), SQLITE_OK);
  // The last connection to close in log mode normally folds the log into the file and deletes it.
  // This setting keeps the log on the disk, where it is picked up below.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Log mode is switched on before the table is made, so the table and its row are written to the
  // log and not straight into the file. The log can then stand for a whole small database without
  // its file.
  EXPECT_EQ(sqlite3_exec(handle,
                         "PRAGMA journal_mode = WAL; CREATE TABLE tags (id TEXT, project_id TEXT, name TEXT);"
                         "INSERT INTO tags VALUES ('z', 'p1', 'the other database''s');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
  // Must come before the log is put in place: one of the callbacks opens the project with the
  // sqlite3 tool, which would otherwise meet the foreign log and could play it before the test
  // begins.
  record(file);
  copyFile(other + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
  return file;
}

// Overwrites the record with exactly these bytes, so a case can leave one that no session would
// have written. The comparison with the size catches a short write as well as a failed one.
void writeRecord(const QString& file, const QByteArray& bytes) {
  QFile written(sql::logOwnerRecordPath(file));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate) && written.write(bytes) == bytes.size());
}

// The steps given to a session mix SQL with words of the test's own: FOLD moves the log into the
// file, COPY takes the database file without its log, READ and DONE begin and end a named reader.
// Their order decides what the file holds at the copy and what is left in the log at the kill, so
// moving one step changes the case.
const LogCase kLogCases[] = {
    {"a copy's log beside the original",
     [](const QString& root) { return originalWithCopysLog(root, {insert("c", "COPY'S SENTENCE")}); },
     QStringLiteral("ORIGINAL'S SENTENCE x1\nshared x1\n"), true},
    {"a copy's log and its record beside the original",
     [](const QString& root) { return originalWithCopysLog(root, {insert("c", "COPY'S SENTENCE")}, true); },
     QStringLiteral("ORIGINAL'S SENTENCE x1\nshared x1\n"), true},
    {"an older copy put back over a crash's log, edited in place",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insertMany(30, "t", "first")});
       const QString older = root + QStringLiteral("/older.db");
       copyFile(file, older);
       // A whole closed session lies between the older copy and the crash. The log that follows
       // was written over rows named second, while the copy still has first; a result with either
       // second or crashed draft in it would mean that pages of the log got in.
       runClosedSession(file, {QStringLiteral("UPDATE tags SET name = 'second'")});
       runKilledSession(file, {QStringLiteral("UPDATE tags SET name = 'crashed draft'")});
       // Just the database file goes back. The crashed session's log and its record stay where
       // they are, as they do when a user restores one file by hand.
       copyOverInPlace(older, file);
       return file;
     },
     QStringLiteral("firstxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx x30\n"), true},
    {"the app's own backup put back over a crash's log, edited in place",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insertMany(30, "t", "first")});
       const QString backup = root + QStringLiteral("/p/backups/b1/project.db");
       QDir().mkpath(QFileInfo(backup).absolutePath());
       // Made by the app's own copy and not by a plain file copy, so the case also covers whatever
       // that function leaves in a backup. The result must be told apart from the crashed file
       // just as a plain copy is.
       sql::copyDatabaseFile(file, backup);
       runClosedSession(file, {QStringLiteral("UPDATE tags SET name = 'second'")});
       runKilledSession(file, {QStringLiteral("UPDATE tags SET name = 'crashed draft'")});
       QFile::remove(file);
       copyFile(backup, file);
       return file;
     },
     QStringLiteral("firstxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx x30\n"), true},
    {"an older copy put back over a crash's log, 200 rows added",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insertMany(30, "t", "first")});
       const QString older = root + QStringLiteral("/older.db");
       copyFile(file, older);
       runClosedSession(file, {insertMany(200, "n", "added")});
       // The draft touches the 30 t rows, which the older copy holds too, while the 200 n rows
       // reached the file in the session before. The file put back is thus far shorter than the
       // one the log was written over, yet the edited rows exist in both.
       runKilledSession(file, {QStringLiteral("UPDATE tags SET name = 'crashed draft' WHERE id LIKE 't%'")});
       copyOverInPlace(older, file);
       return file;
     },
     QStringLiteral("firstxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx x30\n"), true},
    {"a whole other database's log",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insert("a", "this project's")});
       const QString other = project(root, "other");
       createProjectDatabase(other);
       sqliteShell(other, QStringLiteral("CREATE TABLE other_things (a TEXT, b TEXT, c TEXT)"));
       // The other project was made by the same code and differs by one table. Its log drops tags,
       // so a log played here would not merely add a row: this project's own row would be at
       // stake, and the expected line would not come out.
       runKilledSession(other, {insert("b", "the other project's"),
                                QStringLiteral("DROP TABLE tags"),
                                QStringLiteral("INSERT INTO other_things VALUES ('x', 'y', 'z')")});
       copyFile(other + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
       return file;
     },
     QStringLiteral("this project's x1\n"), true},
    {"a whole other database's log, every page of it in the log",
     [](const QString& root) { return otherDatabasesLog(root, [](const QString&) {}); },
     QStringLiteral("this project's x1\n"), true},
    {"a copy taken mid-session after a fold, put back after the kill: rows added since",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       const QString copy = root + QStringLiteral("/mid-session.db");
       // Traced: the first FOLD puts 20 rows into the file and COPY takes them; the second FOLD
       // brings in 200 more, after which the log starts over and holds just the 5 last rows. Those
       // 5 follow on a file of 220 rows, and the copy put back has 20, so the log must not be
       // played.
       runKilledSession(file, {insertMany(20, "t", "first"), QStringLiteral("FOLD"), QStringLiteral("COPY ") + copy,
                               insertMany(200, "n", "added"), QStringLiteral("FOLD"), insertMany(5, "l", "last")});
       copyOverInPlace(copy, file);
       return file;
     },
     QStringLiteral("firstxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx x20\n"), true},
    {"a copy taken mid-session after a fold, put back after the kill: rows edited since",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       const QString copy = root + QStringLiteral("/mid-session.db");
       // The same course with rows changed in place instead of added. After the second FOLD the
       // file says second 30 times and the log holds the draft of t1 alone. Played over the copy,
       // it would put a page of the later state among pages that still say first.
       runKilledSession(file, {insertMany(30, "t", "first"), QStringLiteral("FOLD"), QStringLiteral("COPY ") + copy,
                               QStringLiteral("UPDATE tags SET name = 'second'"), QStringLiteral("FOLD"),
                               QStringLiteral("UPDATE tags SET name = 'crashed draft' WHERE id = 't1'")});
       copyOverInPlace(copy, file);
       return file;
     },
     QStringLiteral("firstxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx x30\n"), true},
    {"a copy taken mid-session before any fold, put back after the kill",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insert("a", "saved")});
       const QString copy = root + QStringLiteral("/mid-session.db");
       // At the COPY the row b is still in the log, so the copied file has just a. The FOLD then
       // moves b and c into the live file and the log starts over with d. A log played into the
       // copy would bring d without b and c before it.
       runKilledSession(file, {insert("b", "before the copy"), QStringLiteral("COPY ") + copy,
                               insert("c", "after the copy"), QStringLiteral("FOLD"), insert("d", "after the fold")});
       copyOverInPlace(copy, file);
       return file;
     },
     QStringLiteral("saved x1\n"), true},
    {"the own log of a session opened while another program held it, after three folds",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runKilledSession(file, {insert("a", "the crashed session's")});
       sqlite3* other = nullptr;
       EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
       // Without this, closing the other connection after the kill would fold the log and delete
       // it, as it is then the last one connected, and the case would have no log left to judge.
       sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
       // sqlite3_open does not read the file yet; the query makes the connection really take part
       // in the database and its log. It ends at once, so no snapshot is held and the folds below
       // are free to take in the whole log.
       EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM tags", nullptr, nullptr, nullptr), SQLITE_OK);
       runKilledSession(file, {insert("b", "one"), QStringLiteral("FOLD"), insert("c", "two"), QStringLiteral("FOLD"),
                               insert("d", "three"), QStringLiteral("FOLD"), insert("e", "four")});
       sqlite3_close(other);
       return file;
     },
     QStringLiteral("four x1\none x1\nthe crashed session's x1\nthree x1\ntwo x1\n"), false},
    {"the own log of a session reopened after a close that could not fold, after three folds",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       // This program's own worker, still reading when the close came.
       sqlite3* reader = nullptr;
       {
         auto database = ProjectDatabaseService().open(file);
         database->setIdleLogFoldDelay(std::chrono::hours(1));
         database->execute(insert("a", "before the close"));
         const sql::OwnReader own(file);
         EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &reader), SQLITE_OK);
         sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         // An open transaction that has read keeps its snapshot, so the close that follows cannot
         // finish folding the log and has to leave it on the disk.
         EXPECT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM tags;", nullptr, nullptr, nullptr), SQLITE_OK);
         database->close();
         // Ends the snapshot but not the connection. The next session can therefore fold, while
         // the log it opens is still the one left over from the close.
         EXPECT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
         // Proves the close really left a log behind. Had it folded, the session below would begin
         // a fresh log and the case would repeat an ordinary one.
         EXPECT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
         // Reopened at once, the reader's connection still there.
         runKilledSession(file, {insert("b", "one"), QStringLiteral("FOLD"), insert("c", "two"),
                                 QStringLiteral("FOLD"), insert("d", "three"), QStringLiteral("FOLD"),
                                 insert("e", "four")});
       }
       sqlite3_close(reader);
       return file;
     },
     QStringLiteral("before the close x1\nfour x1\none x1\nthree x1\ntwo x1\n"), false},
    {"a copy taken mid-session, a viewer connected at the open, put back after the kill",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runKilledSession(file, {insert("a", "the crashed session's")});
       // A database browser left open on the project: no transaction.
       sqlite3* viewer = nullptr;
       EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &viewer), SQLITE_OK);
       sqlite3_db_config(viewer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
       EXPECT_EQ(sqlite3_exec(viewer, "SELECT count(*) FROM tags", nullptr, nullptr, nullptr), SQLITE_OK);
       const QString copy = root + QStringLiteral("/mid-session.db");
       // The first FOLD takes in the crashed session's row along with one, so the copy holds both.
       // The next FOLD adds two to the live file and the log starts over with three, which does
       // not follow on the copy. Both folds run with the viewer connected, as it has no
       // transaction open.
       runKilledSession(file, {insert("b", "one"), QStringLiteral("FOLD"), QStringLiteral("COPY ") + copy,
                               insert("c", "two"), QStringLiteral("FOLD"), insert("d", "three")});
       sqlite3_close(viewer);
       copyOverInPlace(copy, file);
       return file;
     },
     QStringLiteral("one x1\nthe crashed session's x1\n"), true},
    {"a copy taken while readers held the log across two folds, put back after the kill",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       const QString copy = root + QStringLiteral("/mid-session.db");
       // The second reader begins before the 20 rows are written, so the FOLD after them can go no
       // further than its snapshot, and the copy has the first row without the 20. Once that
       // reader is done, the last FOLD takes them in and later goes to a log that starts over: for
       // the copy, a gap of one transaction.
       runKilledSession(file, {insert("a", "before the readers"), QStringLiteral("READ first"), QStringLiteral("FOLD"),
                               QStringLiteral("READ second"), QStringLiteral("DONE first"),
                               insertMany(20, "e", "one transaction"), QStringLiteral("FOLD"),
                               QStringLiteral("COPY ") + copy, QStringLiteral("DONE second"), QStringLiteral("FOLD"),
                               insert("l", "later")});
       copyOverInPlace(copy, file);
       return file;
     },
     QStringLiteral("before the readers x1\n"), true},
    {"a whole other database's log, the record removed",
     [](const QString& root) {
       return otherDatabasesLog(root, [](const QString& file) { QFile::remove(sql::logOwnerRecordPath(file)); });
     },
     QStringLiteral("this project's x1\n"), true},
    {"a whole other database's log, a record larger than it may be",
     [](const QString& root) {
       return otherDatabasesLog(root, [](const QString& file) {
         // The text is complete JSON and names a closed state; its length, more than 5,000 bytes,
         // is what sets it apart. The case must end like the one with no record at all.
         writeRecord(file, "{\"token\":1,\"state\":\"closed\",\"pad\":\"" + QByteArray(5000, 'x') + "\"}\n");
       });
     },
     QStringLiteral("this project's x1\n"), true},
    {"a whole other database's log, a FIFO at the record's name",
     [](const QString& root) {
       return otherDatabasesLog(root, [](const QString& file) {
         // The record's name has to be free, as mkfifo fails on a name in use. Opening a FIFO for
         // reading normally blocks until someone writes to it, so a plain open of the record would
         // hang here and the test would not come back.
         QFile::remove(sql::logOwnerRecordPath(file));
         EXPECT_EQ(::mkfifo(QFile::encodeName(sql::logOwnerRecordPath(file)).constData(), 0600), 0);
       });
     },
     QStringLiteral("this project's x1\n"), true},
    {"a whole other database's log, the closed project put in log mode by the sqlite3 tool",
     [](const QString& root) {
       return otherDatabasesLog(root, [](const QString& file) {
         // Log mode is kept in the database file's header, so it outlasts the tool. An SQLite
         // connection opened on the project afterwards would look for a log beside it and play the
         // foreign one.
         sqliteShell(file, QStringLiteral("PRAGMA journal_mode = WAL"));
       });
     },
     QStringLiteral("this project's x1\n"), true},
    {"the own crash log, its record removed",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insert("a", "saved")});
       runKilledSession(file, {insert("b", "typed before the crash")});
       // The counterpart of the foreign log whose record was removed: both have no record, yet
       // this one must be played. A missing record alone therefore decides nothing; the answer has
       // to come from the log and the file.
       QFile::remove(sql::logOwnerRecordPath(file));
       return file;
     },
     QStringLiteral("saved x1\ntyped before the crash x1\n"), false},
    {"the own crash log",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runClosedSession(file, {insert("a", "saved")});
       runKilledSession(file, {insert("b", "typed before the crash"), insert("c", "and more")});
       return file;
     },
     QStringLiteral("and more x1\nsaved x1\ntyped before the crash x1\n"), false},
    {"the own crash log after it started over",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       // Both folds leave the log to start over, so at the kill the first two rows are in the file
       // and the log holds the third. The result needs both parts, and the log must still count as
       // this file's own.
       runKilledSession(file, {insert("a", "before the pause"), QStringLiteral("FOLD"), insert("b", "after the pause"),
                               QStringLiteral("FOLD"), insert("c", "after the second pause")});
       return file;
     },
     QStringLiteral("after the pause x1\nafter the second pause x1\nbefore the pause x1\n"), false},
    {"a torn own log",
     [](const QString& root) {
       const QString file = project(root, "p");
       createProjectDatabase(file);
       runKilledSession(file, {insert("a", "whole commit"), insert("b", "torn commit")});
       const QString log = file + QStringLiteral("-wal");
       // A frame is a 24-byte header and one page of at least 512 bytes, so taking 100 bytes off
       // the end cuts into the last frame, which carries the second commit's end mark. SQLite
       // plays a log up to its last whole commit, which leaves the first row; a torn end is no
       // reason to set the log aside.
       EXPECT_TRUE(QFile::resize(log, QFileInfo(log).size() - 100));
       return file;
     },
     QStringLiteral("whole commit x1\n"), false},
};

TEST(LogOwnershipTest, ALogIsPlayedAtTheOpenOnlyIntoTheFileItWasWrittenFor) {
  for (const LogCase& item : kLogCases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir root;
    const QString file = item.arrange(root.path());
    // Read before any call that could move, play or shorten the log, so the set-aside file can be
    // compared with what the arrangement left.
    const QByteArray log = bytesOrNothing(file + QStringLiteral("-wal"));
    ASSERT_FALSE(log.isEmpty());

    // Asked directly ahead of the open, to see the answer itself. The open that follows finds
    // either a log that fits or none, and by its close has folded what there was.
    const std::optional<QString> aside = sql::setAsideUnfittingLog(file);
    EXPECT_EQ(aside.has_value(), item.setAside);
    if (aside) {
      EXPECT_EQ(bytesOrNothing(*aside), log) << "kept whole, never played";
    }
    {
      auto database = ProjectDatabaseService().open(file);
      database->close();
    }
    EXPECT_EQ(contentOf(file), item.expected);
    // The right rows are not proof enough: pages from a foreign log can damage an index or the
    // free list while the query above still reads well.
    EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok\n"));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
  }
}

TEST(LogOwnershipTest, ABackupTakenBeforeAnyOpenHoldsOnlyTheFilesOwnCommits) {
  for (const LogCase& item : kLogCases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir root;
    const QString file = item.arrange(root.path());
    const QByteArray log = bytesOrNothing(file + QStringLiteral("-wal"));
    ASSERT_FALSE(log.isEmpty());

    const QString backup = root.path() + QStringLiteral("/backup/project.db");
    QDir().mkpath(QFileInfo(backup).absolutePath());
    // No open has judged the log yet, so the copy has to come to the same answer by itself. A
    // foreign log left in would reach a backup that nobody looks at until it is needed.
    sql::copyDatabaseFile(file, backup);
    EXPECT_EQ(contentOf(backup), item.expected);
    // The live file is opened later with the same answer. (A file in log
    // mode gets an empty log from the copy's read.)
    EXPECT_EQ(QFileInfo(file + QStringLiteral("-wal")).size() > 0, !item.setAside);
    {
      auto database = ProjectDatabaseService().open(file);
      database->close();
    }
    EXPECT_EQ(contentOf(file), item.expected);
  }
}

TEST(LogOwnershipTest, ASetAsideLogIsListedWithWhatItHoldsUntilDismissed) {
  QTemporaryDir root;
  const QString file =
      originalWithCopysLog(root.path(), {insert("c1", "one"), insert("c2", "two"), insert("c3", "three")});
  const QString log = file + QStringLiteral("-wal");
  const std::optional<QString> atOpen = sql::setAsideUnfittingLog(file);
  ASSERT_TRUE(atOpen.has_value());
  const sql::LogContents contents = sql::describeLog(*atOpen);
  // Each insert runs as a transaction of its own, so the three statements count as three commits.
  EXPECT_EQ(contents.commits, 3);
  // writtenAt is in microseconds since the epoch; the division brings it to the milliseconds Qt
  // gives for the file's time.
  EXPECT_EQ(contents.writtenAt / 1000, QFileInfo(*atOpen).lastModified().toMSecsSinceEpoch());

  // A move meets another such log and lists it too.
  copyFile(project(root.path(), "copy") + QStringLiteral("-wal"), log);
  // The copy's log is still at its own place and is brought over a second time with the same
  // bytes. Two set-aside logs of equal content must stay two entries, and the word passed here
  // comes back as by, which tells them apart below.
  sql::foldLogBeforeReplacing(file, QStringLiteral("move"));
  EXPECT_FALSE(QFileInfo::exists(log));
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(file);
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].path, *atOpen);
  EXPECT_EQ(listed[0].by, QStringLiteral("open"));
  EXPECT_EQ(listed[1].by, QStringLiteral("move"));
  EXPECT_GT(listed[0].setAsideAt, 0);
  EXPECT_EQ(sql::describeLog(listed[1].path).commits, 3);

  // Takes the entry off the list and leaves the file. Afterwards the remaining entry must be the
  // one from the move, which shows that the path, and not the content, picks what is dismissed.
  sql::dismissSetAsideLog(file, listed[0].path);
  const std::vector<sql::SetAsideLog> left = sql::setAsideLogs(file);
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left[0].path, listed[1].path);
  EXPECT_TRUE(QFileInfo::exists(listed[0].path)) << "dismissed from the list, never deleted";
}

TEST(LogOwnershipTest, ALogAConnectionHasOpenIsLeftWhereItIs) {
  QTemporaryDir root;
  const QString file = project(root.path(), "p");
  createProjectDatabase(file);
  auto database = ProjectDatabaseService().open(file);
  database->setIdleLogFoldDelay(std::chrono::hours(1));
  database->execute(insert("a", "in the live log"));
  const QByteArray log = bytesOrNothing(file + QStringLiteral("-wal"));
  ASSERT_FALSE(log.isEmpty());
  const QString backup = root.path() + QStringLiteral("/backup.db");
  // The row is still in the log while the session has the file open, so a copy of the database
  // file alone would miss it; the copy has to read through the log.
  sql::copyDatabaseFile(file, backup);
  EXPECT_EQ(contentOf(backup), QStringLiteral("in the live log x1\n"));
  // Even a record that no longer names this file does not take the live
  // log from its session.
  QFile::remove(file + QStringLiteral(".log-owner"));
  EXPECT_EQ(sql::setAsideUnfittingLog(file), std::nullopt);
  EXPECT_EQ(bytesOrNothing(file + QStringLiteral("-wal")), log);
  // A write after the check shows that the session still has its log under its name: had it been
  // moved, this commit would have gone to a file that no later open looks at.
  database->execute(insert("b", "still the session's"));
  database->close();
  EXPECT_EQ(contentOf(file), QStringLiteral("in the live log x1\nstill the session's x1\n"));
}

// A log nothing ties to the file is judged where it lies: no temporary
// folder is needed, none is touched, and none can be left by a kill.
TEST(LogOwnershipTest, ALogWithNoRecordIsJudgedWithoutTheTemporaryFolder) {
  struct Folder {
    const char* name;
    std::function<QString(const QString& root)> make;
  };
  const Folder folders[] = {
      {"missing", [](const QString& root) { return root + QStringLiteral("/no-such-folder"); }},
      {"a file, not a folder",
       [](const QString& root) {
         const QString path = root + QStringLiteral("/a-file");
         QFile made(path);
         // unused
         EXPECT_TRUE(made.open(QIODevice::WriteOnly));
         return path;
       }},
      {"an empty folder", [](const QString& root) {
         const QString path = root + QStringLiteral("/tmp");
         QDir().mkpath(path);
         return path;
       }},
  };
  const LogCase logs[] = {
      {"another database's log",
       [](const QString& root) {
         return otherDatabasesLog(root, [](const QString& file) { QFile::remove(sql::logOwnerRecordPath(file)); });
       },
       QStringLiteral("this project's x1\n"), true},
      {"the project's own log",
       [](const QString& root) {
         const QString file = project(root, "p");
         createProjectDatabase(file);
         runClosedSession(file, {insert("a", "saved")});
         // The FOLD puts the first new row into the file and the log starts over with the second.
         // Without its record the log must still be recognised, although it no longer holds what
         // led up to it.
         runKilledSession(file, {insert("b", "typed before the crash"), QStringLiteral("FOLD"), insert("c", "and after")});
         QFile::remove(sql::logOwnerRecordPath(file));
         return file;
       },
       QStringLiteral("and after x1\nsaved x1\ntyped before the crash x1\n"), false},
  };
  const QByteArray before = qgetenv("TMPDIR");
  for (const Folder& folder : folders) {
    for (const LogCase& item : logs) {
      SCOPED_TRACE(std::string(folder.name) + ", " + item.name);
      QTemporaryDir root;
      const QString file = item.arrange(root.path());
      // Made after the arrangement, whose sessions and temporary root are to work with the usual
      // folder. TMPDIR is then changed just around the calls under test.
      const QString temporary = folder.make(root.path());
      struct stat was {};
      const bool there = ::stat(QFile::encodeName(temporary).constData(), &was) == 0;
      qputenv("TMPDIR", QFile::encodeName(temporary));
      const std::optional<QString> aside = sql::setAsideUnfittingLog(file);
      {
        auto database = ProjectDatabaseService().open(file);
        database->close();
      }
      // Put back before the checks, as contentOf starts the shell and the next round makes a
      // temporary folder of its own.
      qputenv("TMPDIR", before);
      EXPECT_EQ(aside.has_value(), item.setAside);
      EXPECT_EQ(contentOf(file), item.expected);
      struct stat now {};
      EXPECT_EQ(::stat(QFile::encodeName(temporary).constData(), &now) == 0, there);
      if (there) {
        // Nothing was made in it, not even for a moment.
        EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
      }
    }
  }
}

// The database's folder stops taking new files mid-session: the record can
// be neither replaced nor removed, so no fold starts the log over, and the
// log a kill leaves is played as the session's own.
TEST(LogOwnershipTest, ASessionWhoseRecordCannotBeWrittenKeepsItsLogItsOwn) {
  QTemporaryDir root;
  const QString file = project(root.path(), "p");
  createProjectDatabase(file);
  const QString folder = QFileInfo(file).absolutePath();
  std::map<QString, QByteArray> left;
  {
    auto database = ProjectDatabaseService().open(file);
    database->setIdleLogFoldDelay(std::chrono::hours(1));
    database->execute(insert("a", "one"));
    database->foldLogNow();
    database->execute(insert("b", "two"));
    // The flag on a folder stops names in it from being made, removed or renamed, while files
    // already there can still be written. The database and its log go on working; a record
    // replaced through a new file does not. Setting it needs special rights and a file system that
    // knows it, hence the skip.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0) {
      database->close();
      GTEST_SKIP() << "chattr +i is not available here";
    }
    database->execute(insert("c", "three"));
    database->foldLogNow();
    database->execute(insert("d", "four"));
    database->foldLogNow();
    database->execute(insert("e", "five"));
    // The log is flushed on another thread; the files are read once that has come to rest.
    sql::LogFlusher::waitForFlushOf(file);
    for (const QString& name : {file, file + QStringLiteral("-wal"), sql::logOwnerRecordPath(file)}) {
      // Taken while the session is still open, since a close would fold the log and tidy up. The
      // bytes are kept in memory because the folder takes no new files at this point.
      left[name] = bytesOrNothing(name);
    }
    // Lifted before the close, which has files to change and remove, and so that the temporary
    // folder can be deleted at the end.
    EXPECT_EQ(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder}), 0);
    database->close();
  }
  // As the kill left them.
  for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"),
                              sql::logOwnerRecordPath(file)}) {
    // The shared-memory file goes too and is not put back: it describes the log as the close left
    // it, and SQLite rebuilds it from the log when it is missing.
    QFile::remove(name);
  }
  for (const auto& [name, bytes] : left) {
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(bytes) == bytes.size()) << name.toStdString();
  }
  EXPECT_EQ(sql::setAsideUnfittingLog(file), std::nullopt);
  {
    auto database = ProjectDatabaseService().open(file);
    database->close();
  }
  EXPECT_EQ(contentOf(file), QStringLiteral("five x1\nfour x1\none x1\nthree x1\ntwo x1\n"));
  EXPECT_TRUE(sql::setAsideLogs(file).empty());
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// A fold that stops at a reader carries the token it committed into the
// file short of the log's later commits: a copy taken then must not take a
// later log. In order: a reader holds a snapshot while a fold commits the
// next token and folds up to that reader; a second reader begins just
// after; one transaction edits 20 rows (in place: the file's first page,
// which holds the token, is not written again); the next fold stops at the
// second reader, so the file holds the token without the edit; copied; the
// reader goes, a fold takes in the rest and the log starts over; a later
// commit; killed; the copy put back.
TEST(LogOwnershipTest, ACopyTakenAfterAFoldStoppedAtAReaderTakesNoLaterLog) {
  QTemporaryDir root;
  const QString file = project(root.path(), "p");
  createProjectDatabase(file);
  runClosedSession(file, {insert("a", "saved"), insertMany(20, "e", "before")});
  const QString atStart = root.path() + QStringLiteral("/at-start.db");
  const QString copy = root.path() + QStringLiteral("/mid-session.db");
  // Both words have 6 letters and substr counts from 1, so substr(name, 7) keeps exactly the 200
  // x's and the length stays 206. Equal lengths let the rows change within their pages, which the
  // case depends on.
  const QString edit = QStringLiteral("UPDATE tags SET name = 'edited' || substr(name, 7) WHERE id LIKE 'e%'");
  runKilledSession(file, {QStringLiteral("COPY ") + atStart, insert("b", "before the readers"),
                          QStringLiteral("READ first"), QStringLiteral("FOLD"), QStringLiteral("READ second"),
                          QStringLiteral("DONE first"), edit, QStringLiteral("FOLD"), QStringLiteral("COPY ") + copy,
                          QStringLiteral("DONE second"), QStringLiteral("FOLD"), insert("l", "later")});
  // contentOf keeps 40 characters, and before and edited take 6 of them, which leaves 34.
  const QString padding(34, QLatin1Char('x'));
  const QString unedited = QStringLiteral("before the readers x1\nbefore%1 x20\nsaved x1\n").arg(padding);
  // The gap is reached: the copy holds the token the first fold committed,
  // without the edit.
  const std::optional<std::uint32_t> started = sql::readFileToken(atStart);
  const std::optional<std::uint32_t> copied = sql::readFileToken(copy);
  ASSERT_TRUE(started && copied);
  // These three assertions check the arrangement and not the app: the token must have moved since
  // the start while the edit is still missing. If folds came to work in another order, the test
  // would stop here instead of passing without having met the gap.
  ASSERT_NE(*copied, *started);
  ASSERT_EQ(contentOf(copy), unedited);
  // As the kill left it, the session's own log plays.
  {
    // Playing a log changes the files, and the originals are still needed for the second half, so
    // the session's own answer is tried on a set of copies with the same folder layout and file
    // names.
    QTemporaryDir kept;
    const QString own = project(kept.path(), "p");
    for (const QString& name : {file, file + QStringLiteral("-wal"), sql::logOwnerRecordPath(file)}) {
      copyFile(name, QFileInfo(own).absolutePath() + QLatin1Char('/') + QFileInfo(name).fileName());
    }
    EXPECT_EQ(sql::setAsideUnfittingLog(own), std::nullopt);
    EXPECT_EQ(contentOf(own),
              QStringLiteral("before the readers x1\nedited%1 x20\nlater x1\nsaved x1\n").arg(padding));
  }
  copyOverInPlace(copy, file);
  // The file now carries the token of the first fold but lacks the transaction after it, while the
  // log holds later alone. Playing it would give later without the edit, a state the session was
  // never in.
  EXPECT_TRUE(sql::setAsideUnfittingLog(file).has_value());
  {
    auto database = ProjectDatabaseService().open(file);
    database->close();
  }
  EXPECT_EQ(contentOf(file), unedited);
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(file);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_TRUE(QFileInfo::exists(listed.front().path));
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// Leaves at the record's name what can be neither replaced nor removed: the
// record made immutable, or a folder (with a file in it). False where this
// machine cannot do it.
enum class RecordFails { immutable, folder };

// Immutable needs a record that exists, as the flag is set on the file. The folder gets another
// folder inside it because an empty one could simply be removed or replaced by a rename; one with
// content can be neither.
bool makeRecordFail(const QString& file, RecordFails how) {
  const QString record = sql::logOwnerRecordPath(file);
  if (how == RecordFails::immutable) return testing::setImmutable(record, true);
  QFile::remove(record);
  return QDir().mkpath(record + QStringLiteral("/inside"));
}

// Clears the flag and nothing more. Where a folder stands at the record's name it stays, and the
// next open has to cope with it as well.
void liftRecordFailure(const QString& file) { testing::setImmutable(sql::logOwnerRecordPath(file), false); }

// A database browser left open on the project from before the open: no
// transaction, yet the log stays while it is connected.
sqlite3* connectViewer(const QString& file) {
  sqlite3* viewer = nullptr;
  EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &viewer), SQLITE_OK);
  // Keeps the viewer's own close, made after the session was killed, from folding the log that the
  // test is about to judge.
  sqlite3_db_config(viewer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  EXPECT_EQ(sqlite3_exec(viewer, "SELECT count(*) FROM tags", nullptr, nullptr, nullptr), SQLITE_OK);
  return viewer;
}

// The two flags vary what the open finds, and how decides which way the record fails. A folder row
// with no killed session has no earlier session at all, so nothing is expected back from before
// it.
struct RecordFailureCase {
  const char* name;
  RecordFails how;
  // The record the open finds: a killed session's ("open"), or that of a
  // session whose record failed midway and that closed ("open" as well,
  // naming a log long gone).
  bool earlierSessionKilled;
  bool viewerAtTheOpen;
};

const RecordFailureCase kRecordFailureCases[] = {
    {"the record immutable during the session before", RecordFails::immutable, false, false},
    {"the record immutable during the session before, a viewer at the open", RecordFails::immutable, false, true},
    {"a killed session's record immutable from the open", RecordFails::immutable, true, false},
    {"a killed session's record immutable from the open, a viewer at the open", RecordFails::immutable, true, true},
    {"a folder at the record's name", RecordFails::folder, false, false},
    {"a folder at the record's name, a viewer at the open", RecordFails::folder, true, true},
};

// An open that cannot write the record (nor remove it) and is killed after
// commits and quiet pauses: the next open plays every commit, sets nothing
// aside, and the project opens whole.
TEST(LogOwnershipTest, ASessionWhoseOpenCannotWriteTheRecordKeepsEveryCommitAtAKill) {
  for (const RecordFailureCase& item : kRecordFailureCases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir root;
    const QString file = project(root.path(), "p");
    createProjectDatabase(file);
    QString before;
    if (item.earlierSessionKilled) {
      runKilledSession(file, {insert("a", "the crashed session's")});
      before = QStringLiteral("the crashed session's x1\n");
    } else if (item.how == RecordFails::immutable) {
      // The record can be written for the first fold and is frozen before the second, so it falls
      // behind the log. The session still closes, which brings all four rows into the file and
      // leaves a record that speaks of a log no longer there.
      runClosedSession(file, {insert("a", "one"), QStringLiteral("FOLD"), insert("b", "two"),
                              QStringLiteral("IMMUTABLE ") + sql::logOwnerRecordPath(file), insert("c", "three"),
                              QStringLiteral("FOLD"), insert("d", "four")});
      before = QStringLiteral("four x1\none x1\nthree x1\ntwo x1\n");
    }
    if (item.how == RecordFails::immutable && !item.earlierSessionKilled) {
      // Made so during the session before.
    } else if (!makeRecordFail(file, item.how)) {
      liftRecordFailure(file);
      GTEST_SKIP() << "chattr +i is not available here";
    }
    // Connected before the session under test opens, so that open finds the database in use and an
    // older log may not be cleared away first.
    sqlite3* viewer = item.viewerAtTheOpen ? connectViewer(file) : nullptr;
    runKilledSession(file,
                     {insert("e", "typed"), QStringLiteral("FOLD"), insertMany(30, "m", "many"),
                      QStringLiteral("FOLD"), QStringLiteral("UPDATE tags SET name = 'edited' WHERE id = 'e'"),
                      QStringLiteral("FOLD"), insert("f", "last")},
                     [&] { liftRecordFailure(file); });
    // Without a viewer the pointer is null, which sqlite3_close accepts and ignores.
    sqlite3_close(viewer);

    EXPECT_EQ(sql::setAsideUnfittingLog(file), std::nullopt);
    {
      auto database = ProjectDatabaseService().open(file);
      database->close();
    }
    // The expected text is the rows from before plus the last state of this session: typed was
    // renamed to edited, so it must not appear, and the 30 many rows show as one line. The last
    // newline is split off here and put back in the comparison.
    QStringList expected = before.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    expected << QStringLiteral("edited x1") << QStringLiteral("last x1")
             << QStringLiteral("many") + QString(36, QLatin1Char('x')) + QStringLiteral(" x30");
    // contentOf sorts whole lines by their bytes; sorting these lines gives the same order, as
    // they are plain ASCII.
    expected.sort();
    EXPECT_EQ(contentOf(file), expected.join(QLatin1Char('\n')) + QLatin1Char('\n')) << "every commit back";
    EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok\n"));
    EXPECT_TRUE(sql::setAsideLogs(file).empty());
  }
}

// The record a folder from before the open, readers across the folds, and
// a copy taken after a fold that stopped at one of them put back after the
// kill: the log is set aside, or played into a copy it was written for;
// the file holds one whole state of the session, never a mix.
TEST(LogOwnershipTest, ACopyPutBackAfterASessionWithoutARecordTakesNoLaterLog) {
  QTemporaryDir root;
  const QString file = project(root.path(), "p");
  createProjectDatabase(file);
  runClosedSession(file, {insert("a", "saved"), insertMany(20, "e", "before")});
  ASSERT_TRUE(makeRecordFail(file, RecordFails::folder));
  const QString copy = root.path() + QStringLiteral("/mid-session.db");
  const QString edit = QStringLiteral("UPDATE tags SET name = 'edited' || substr(name, 7) WHERE id LIKE 'e%'");
  runKilledSession(file, {insert("b", "before the readers"), QStringLiteral("READ first"), QStringLiteral("FOLD"),
                          QStringLiteral("READ second"), QStringLiteral("DONE first"), edit, QStringLiteral("FOLD"),
                          QStringLiteral("COPY ") + copy, QStringLiteral("DONE second"), QStringLiteral("FOLD"),
                          insert("l", "later")});
  copyOverInPlace(copy, file);
  const QByteArray log = bytesOrNothing(file + QStringLiteral("-wal"));
  const std::optional<QString> aside = sql::setAsideUnfittingLog(file);
  // Either answer is allowed here, so the move is checked just when it took place: the log must
  // have been kept byte for byte.
  if (aside) EXPECT_EQ(bytesOrNothing(*aside), log);
  {
    auto database = ProjectDatabaseService().open(file);
    database->close();
  }
  const QString padding(34, QLatin1Char('x'));
  // The states in the order the session went through them: before b, after b, after the edit,
  // after later. The 20 e rows were edited in one transaction, so a result with some of them
  // edited, or with later beside unedited rows, matches none and shows that pages of two states
  // were joined.
  const QStringList states{
      QStringLiteral("before%1 x20\nsaved x1\n").arg(padding),
      QStringLiteral("before the readers x1\nbefore%1 x20\nsaved x1\n").arg(padding),
      QStringLiteral("before the readers x1\nedited%1 x20\nsaved x1\n").arg(padding),
      QStringLiteral("before the readers x1\nedited%1 x20\nlater x1\nsaved x1\n").arg(padding),
  };
  const QString held = contentOf(file);
  EXPECT_TRUE(states.contains(held)) << "a mix: " << held.toStdString();
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok\n"));
}

}  // namespace
}  // namespace zelk
