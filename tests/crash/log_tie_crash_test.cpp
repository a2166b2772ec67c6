// A session that folds its log, killed before each change it makes to the
// disk (the folds, the tokens they carry and the record naming them): the
// next open never sets the session's own log aside, and a copy of the file
// taken between the folds, put back after the kill, never gets a log
// played into it that was not written against it. Either way the file
// holds one state the session had, never a mix.
#include "crash_harness.h"
#include "database/sql/database_log.h"
#include "support/killed_session.h"
#include "support/sqlite_shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <map>

namespace zelk::testing {
namespace {

const QString kStates[] = {QString(), QStringLiteral("one 20\n"), QStringLiteral("one 20\ntwo 200\n"),
                           QStringLiteral("one 20\nthree 5\ntwo 200\n")};

QString rowsOf(const QString& file) {
  return sqliteShell(file, QStringLiteral("SELECT name || ' ' || count(*) FROM tags GROUP BY name ORDER BY name"));
}

bool isAState(const QString& rows) {
  for (const QString& state : kStates) {
    if (rows == state) return true;
  }
  return false;
}

TEST(LogTieCrashTest, AKillAtAnyChangeOfAFoldNeverSetsTheOwnLogAsideNorPlaysItIntoACopy) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  const QString file = package.databaseFile();
  const QString copy = h.elsewhere() + QStringLiteral("/mid-session.db");
  QDir().mkpath(h.elsewhere());
  h.keepAsPristine();
  const QStringList arguments{"folding-session", package.root(), package.projectId(), copy};

  h.resetToPristine();
  const ChildRun uncut = h.runChild(arguments, 0);
  ASSERT_EQ(uncut.outcome(), QStringLiteral("done")) << uncut.output.toStdString();
  const long changes = uncut.changes();
  ASSERT_GT(changes, 0);
  // A copy cut short by the kill is no copy anyone would put back.
  const qint64 wholeCopy = QFileInfo(copy).size();
  ASSERT_GT(wholeCopy, 0);

  QStringList failures;
  // Every change: the folds and the tie are what this is about.
  std::vector<long> points = CrashHarness::chooseKillPoints(uncut.trace, changes, static_cast<int>(changes));
  points.push_back(changes + 1);
  int copiesPutBack = 0;
  for (const long k : points) {
    h.resetToPristine();
    QFile::remove(copy);
    const ChildRun run = h.runChild(arguments, k);
    if (!run.killed && k <= changes) {
      failures << QStringLiteral("%1: not killed (%2)").arg(k).arg(run.output.right(200));
      continue;
    }
    // The files as the kill left them, for the second look.
    std::map<QString, QByteArray> left;
    for (const QString& name : {file, file + QStringLiteral("-wal"), sql::logOwnerRecordPath(file)}) {
      if (QFileInfo::exists(name)) left[name] = bytesOrNothing(name);
    }
    QFile::remove(file + QStringLiteral("-shm"));

    // The session's own files: its log is played, never set aside.
    if (const std::optional<QString> aside = sql::settleLogBeforeOpen(file)) {
      failures << QStringLiteral("%1: the session's own log was set aside").arg(k);
    }
    const QString own = rowsOf(file);
    if (!isAState(own)) failures << QStringLiteral("%1: the file holds no state the session had: %2").arg(k).arg(own);

    // The copy put back in the file's place, as a backup tool does.
    if (QFileInfo(copy).size() != wholeCopy) continue;
    ++copiesPutBack;
    for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"),
                                sql::logOwnerRecordPath(file)}) {
      QFile::remove(name);
    }
    for (const auto& [name, bytes] : left) {
      QFile written(name);
      if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != bytes.size()) failures << name;
    }
    copyOverInPlace(copy, file);
    sql::settleLogBeforeOpen(file);
    const QString put = rowsOf(file);
    if (!isAState(put)) failures << QStringLiteral("%1: a log was played into the copy: %2").arg(k).arg(put);
    if (sqliteShell(file, QStringLiteral("PRAGMA quick_check")) != QStringLiteral("ok\n")) {
      failures << QStringLiteral("%1: the copy is damaged").arg(k);
    }
  }
  std::cout << "[ crash    ] a session's folds: " << changes << " changes, " << points.size()
            << " kill points run, a copy put back after " << copiesPutBack << std::endl;
  EXPECT_GT(copiesPutBack, 0);
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Sessions whose open cannot write the log's record (it can be neither
// replaced nor removed), killed before each change they make, with and
// without a database browser connected from before the open: the record
// the open found is an earlier session's, made immutable while that one
// ran, or a killed session's. The next open never sets the session's log
// aside, the project opens whole, and every commit that returned is there.
TEST(LogTieCrashTest, AKillInASessionWhoseRecordCannotBeWrittenKeepsEveryCommit) {
  const QString probe = QDir::tempPath() + QStringLiteral("/zelk-immutable-probe");
  QFile::remove(probe);
  QFile(probe).open(QIODevice::WriteOnly);
  const bool canSetImmutable = setImmutable(probe, true);
  setImmutable(probe, false);
  QFile::remove(probe);
  if (!canSetImmutable) GTEST_SKIP() << "chattr +i is not available here";

  const QString before = QStringLiteral("before 1\n");
  const QString states[] = {before, before + QStringLiteral("one 20\n"), before + QStringLiteral("one 20\ntwo 200\n"),
                            before + QStringLiteral("one 20\nthree 5\ntwo 200\n")};
  const QString insertBefore = QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('b', 'p1', 'before')");
  struct Kind {
    const char* name;
    bool earlierKilled;
    const char* viewer;
  };
  const Kind kinds[] = {{"immutable during the session before", false, "none"},
                        {"immutable during the session before, a viewer at the open", false, "viewer"},
                        {"a killed session's, failing from the open", true, "none"},
                        {"a killed session's, failing from the open, a viewer at the open", true, "viewer"}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    CrashHarness h;
    const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
    h.registerProject(package);
    const QString file = package.databaseFile();
    const QString record = sql::logOwnerRecordPath(file);
    if (kind.earlierKilled) {
      runKilledSession(file, {insertBefore});
    } else {
      runClosedSession(file, {insertBefore, QStringLiteral("IMMUTABLE ") + record,
                              QStringLiteral("UPDATE tags SET name = name WHERE id = 'b'")});
      ASSERT_TRUE(setImmutable(record, false));
    }
    h.keepAsPristine();
    const QStringList arguments{"record-failing-session", package.root(), package.projectId(), kind.viewer};
    const auto run = [&](long k) {
      h.resetToPristine();
      EXPECT_TRUE(setImmutable(record, true));
      const ChildRun done = h.runChild(arguments, k);
      setImmutable(record, false);
      return done;
    };
    const ChildRun uncut = run(0);
    ASSERT_EQ(uncut.outcome(), QStringLiteral("done")) << uncut.output.toStdString();
    const long changes = uncut.changes();
    ASSERT_GT(changes, 0);
    // Every change, and once after the last.
    std::vector<long> points;
    for (long k = 1; k <= changes + 1; ++k) points.push_back(k);
    QStringList failures;
    for (const long k : points) {
      const ChildRun killed = run(k);
      if (!killed.killed && k <= changes) {
        failures << QStringLiteral("%1: not killed (%2)").arg(k).arg(killed.output.right(200));
        continue;
      }
      int returned = 0;
      for (const QString& line : killed.trace) {
        if (line == QLatin1String("KILLED")) break;
        if (line.startsWith(QLatin1String("COMMITTED "))) ++returned;
      }
      QFile::remove(file + QStringLiteral("-shm"));
      if (sql::settleLogBeforeOpen(file)) failures << QStringLiteral("%1: the session's own log was set aside").arg(k);
      const QString rows = rowsOf(file);
      const bool kept = rows == states[returned] || (returned < 3 && rows == states[returned + 1]);
      if (!kept) failures << QStringLiteral("%1: %2 commits returned, the file holds %3").arg(k).arg(returned).arg(rows);
      if (sqliteShell(file, QStringLiteral("PRAGMA quick_check")) != QStringLiteral("ok\n")) {
        failures << QStringLiteral("%1: the project is damaged").arg(k);
      }
    }
    std::cout << "[ crash    ] a session whose record cannot be written, " << kind.name << ": " << changes
              << " changes, " << points.size() << " kill points run" << std::endl;
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
}  // namespace zelk::testing
