// An open that meets a log from a copy of the project, killed before each
// change it makes to the disk: after the next start the log is still
// named for the user (listed and kept whole, or still in place to be set
// aside by the next open), and its commits are never played into the file.
#include "crash_harness.h"
#include "database/sql/database_log.h"
#include "support/killed_session.h"
#include "support/sqlite_shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace zelk::testing {
namespace {

TEST(LogSetAsideCrashTest, AKillAfterALogIsSetAsideStillNamesItAtTheNextStart) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  const QString file = package.databaseFile();
  // A copy of the project, with its record, worked on and killed; its log
  // and record then land beside the original, as a folder sync leaves them.
  const QString copy = h.elsewhere() + QStringLiteral("/copy/project.db");
  QDir().mkpath(QFileInfo(copy).absolutePath());
  ASSERT_TRUE(QFile::copy(file, copy));
  ASSERT_TRUE(QFile::copy(sql::logOwnerRecordPath(file), sql::logOwnerRecordPath(copy)));
  runKilledSession(copy, {QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('c', 'p1', 'COPY''S')")});
  const QByteArray log = bytesOrNothing(copy + QStringLiteral("-wal"));
  ASSERT_FALSE(log.isEmpty());
  for (const QString& side : {QStringLiteral("-wal"), QStringLiteral(".log-owner")}) {
    QFile::remove(file + side);
    ASSERT_TRUE(QFile::copy(copy + side, file + side));
  }
  h.keepAsPristine();

  const QStringList arguments{"open-close", package.root(), package.projectId()};
  const auto named = [&]() {
    for (const sql::SetAsideLog& listed : sql::setAsideLogs(file)) {
      if (bytesOrNothing(listed.path) == log) return true;
    }
    return false;
  };
  const auto played = [&]() {
    return sqliteShell(file, QStringLiteral("SELECT count(*) FROM tags WHERE name = 'COPY''S'")) != QStringLiteral("0\n");
  };

  h.resetToPristine();
  const ChildRun uncut = h.runChild(arguments, 0);
  ASSERT_EQ(uncut.outcome(), QStringLiteral("done")) << uncut.output.toStdString();
  EXPECT_TRUE(named());
  EXPECT_FALSE(played());

  const long changes = uncut.changes();
  ASSERT_GT(changes, 0);
  QStringList failures;
  const std::vector<long> points = CrashHarness::chooseKillPoints(uncut.trace, changes, CrashHarness::kKillPointBudget);
  std::cout << "[ crash    ] open beside a copy's log: " << changes << " changes, " << points.size()
            << " kill points run" << std::endl;
  for (const long k : points) {
    h.resetToPristine();
    const ChildRun run = h.runChild(arguments, k);
    if (!run.killed) {
      failures << QStringLiteral("%1: not killed (%2)").arg(k).arg(run.output.right(200));
      continue;
    }
    // The next start, then the next open's look at the log.
    h.stateAfterNextStart();
    const bool namedAtStart = named();
    const bool stillInPlace = bytesOrNothing(file + QStringLiteral("-wal")) == log;
    if (!namedAtStart && !stillInPlace) failures << QStringLiteral("%1: the log is named nowhere").arg(k);
    sql::settleLogBeforeOpen(file);
    if (!named()) failures << QStringLiteral("%1: not named after the next open's look").arg(k);
    if (played()) failures << QStringLiteral("%1: the copy's commit was played into the file").arg(k);
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zelk::testing
