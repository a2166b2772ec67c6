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

}  // namespace
}  // namespace zelk::testing
