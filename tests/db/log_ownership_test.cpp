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

QString insert(const QString& id, QString name) {
  return QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('%1', 'p1', '%2')")
      .arg(id, name.replace(QLatin1Char('\''), QStringLiteral("''")));
}

QString insertMany(int count, const QString& prefix, const QString& name) {
  return QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO tags (id, project_id, name) SELECT '%2' || i, 'p1', '%3' || printf('%.200c', 'x') FROM n")
      .arg(count)
      .arg(prefix, name);
}

// What the file holds, one line per distinct name with its count.
QString contentOf(const QString& file) {
  return sqliteShell(file, QStringLiteral("SELECT substr(name, 1, 40) || ' x' || count(*) FROM tags "
                                          "GROUP BY substr(name, 1, 40) ORDER BY 1"));
}

void copyFile(const QString& from, const QString& to) {
  QDir().mkpath(QFileInfo(to).absolutePath());
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

struct LogCase {
  const char* name;
  // Builds the files under the folder and returns the project database.
  std::function<QString(const QString& root)> arrange;
  // What the database holds once the log was dealt with.
  QString expected;
  bool setAside;
};

QString project(const QString& root, const char* name) {
  return root + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/database/project.db");
}

// The original and a copy of it, each worked on; the copy's session killed
// and its log (with its record, as a folder sync brings it) beside the
// original.
QString originalWithCopysLog(const QString& root, const QStringList& copyStatements, bool withRecord = false) {
  const QString original = project(root, "original");
  createProjectDatabase(original);
  runClosedSession(original, {insert("s", "shared")});
  const QString copy = project(root, "copy");
  copyFile(original, copy);
  if (withRecord) copyFile(original + QStringLiteral(".log-owner"), copy + QStringLiteral(".log-owner"));
  runKilledSession(copy, copyStatements);
  runClosedSession(original, {insert("o", "ORIGINAL'S SENTENCE")});
  copyFile(copy + QStringLiteral("-wal"), original + QStringLiteral("-wal"));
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
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  EXPECT_EQ(sqlite3_exec(handle,
                         "PRAGMA journal_mode = WAL; CREATE TABLE tags (id TEXT, project_id TEXT, name TEXT);"
                         "INSERT INTO tags VALUES ('z', 'p1', 'the other database''s');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
  record(file);
  copyFile(other + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
  return file;
}

void writeRecord(const QString& file, const QByteArray& bytes) {
  QFile written(sql::logOwnerRecordPath(file));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate) && written.write(bytes) == bytes.size());
}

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
       runClosedSession(file, {QStringLiteral("UPDATE tags SET name = 'second'")});
       runKilledSession(file, {QStringLiteral("UPDATE tags SET name = 'crashed draft'")});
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
       sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
         EXPECT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM tags;", nullptr, nullptr, nullptr), SQLITE_OK);
         database->close();
         EXPECT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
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
         writeRecord(file, "{\"token\":1,\"state\":\"closed\",\"pad\":\"" + QByteArray(5000, 'x') + "\"}\n");
       });
     },
     QStringLiteral("this project's x1\n"), true},
    {"a whole other database's log, a FIFO at the record's name",
     [](const QString& root) {
       return otherDatabasesLog(root, [](const QString& file) {
         QFile::remove(sql::logOwnerRecordPath(file));
         EXPECT_EQ(::mkfifo(QFile::encodeName(sql::logOwnerRecordPath(file)).constData(), 0600), 0);
       });
     },
     QStringLiteral("this project's x1\n"), true},
    {"a whole other database's log, the closed project put in log mode by the sqlite3 tool",
     [](const QString& root) {
       return otherDatabasesLog(root, [](const QString& file) {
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
    const QByteArray log = bytesOrNothing(file + QStringLiteral("-wal"));
    ASSERT_FALSE(log.isEmpty());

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
  EXPECT_EQ(contents.commits, 3);
  EXPECT_EQ(contents.writtenAt / 1000, QFileInfo(*atOpen).lastModified().toMSecsSinceEpoch());

  // A move meets another such log and lists it too.
  copyFile(project(root.path(), "copy") + QStringLiteral("-wal"), log);
  sql::foldLogBeforeReplacing(file, QStringLiteral("move"));
  EXPECT_FALSE(QFileInfo::exists(log));
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(file);
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].path, *atOpen);
  EXPECT_EQ(listed[0].by, QStringLiteral("open"));
  EXPECT_EQ(listed[1].by, QStringLiteral("move"));
  EXPECT_GT(listed[0].setAsideAt, 0);
  EXPECT_EQ(sql::describeLog(listed[1].path).commits, 3);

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
  sql::copyDatabaseFile(file, backup);
  EXPECT_EQ(contentOf(backup), QStringLiteral("in the live log x1\n"));
  // Even a record that no longer names this file does not take the live
  // log from its session.
  QFile::remove(file + QStringLiteral(".log-owner"));
  EXPECT_EQ(sql::setAsideUnfittingLog(file), std::nullopt);
  EXPECT_EQ(bytesOrNothing(file + QStringLiteral("-wal")), log);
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
      const QString temporary = folder.make(root.path());
      struct stat was {};
      const bool there = ::stat(QFile::encodeName(temporary).constData(), &was) == 0;
      qputenv("TMPDIR", QFile::encodeName(temporary));
      const std::optional<QString> aside = sql::setAsideUnfittingLog(file);
      {
        auto database = ProjectDatabaseService().open(file);
        database->close();
      }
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
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0) {
      database->close();
      GTEST_SKIP() << "chattr +i is not available here";
    }
    database->execute(insert("c", "three"));
    database->foldLogNow();
    database->execute(insert("d", "four"));
    database->foldLogNow();
    database->execute(insert("e", "five"));
    sql::LogFlusher::waitForFlushOf(file);
    for (const QString& name : {file, file + QStringLiteral("-wal"), sql::logOwnerRecordPath(file)}) {
      left[name] = bytesOrNothing(name);
    }
    EXPECT_EQ(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder}), 0);
    database->close();
  }
  // As the kill left them.
  for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"),
                              sql::logOwnerRecordPath(file)}) {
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
