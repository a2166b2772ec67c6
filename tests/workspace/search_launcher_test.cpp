// The project search over a real database: scores, order and cap, which
// rows never match, searches spread over many slices, and a newer search
// stopping an older one.
#include "core/time/date_time.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/factions.h"
#include "features/workspace/application/global_search_launcher.h"
#include "support/async/blocking_wait.h"
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

// The tests fill a real SQLite project file in a temporary directory and run GlobalSearchLauncher
// over it, waiting for each search coroutine to finish. Most go through the fixture's search(),
// which uses a fresh launcher per call; the test about competing searches shares one launcher,
// since that is where a newer search displaces an older one. The ranking is checked against
// hand-worked lists and, for many rows, against the same SQL run by the sqlite3 command-line
// shell.
const QString kSearchProject = QStringLiteral("p1");

// The sqlite3 shell reading a script (dot commands and SQL) on its input.
QString sqliteScript(const QString& databasePath, const QString& script) {
  // The program has to be on the PATH of the machine running the tests.
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), databasePath});
  shell.write(script.toUtf8());
  // Signals the end of input; without it the shell would keep waiting for more and the wait below
  // would run into its limit.
  shell.closeWriteChannel();
  if (!shell.waitForFinished(30000) || shell.exitCode() != 0) {
    // Recorded without ending the test; the empty string returned then makes the caller's
    // comparison fail too.
    ADD_FAILURE() << "sqlite3 failed: " << shell.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(shell.readAllStandardOutput());
}

class SearchTest : public ::testing::Test {
 protected:
  // Relies on `dir` being declared before `database`: members are initialized in declaration
  // order, so the directory exists when the file is created. They are destroyed in reverse, so the
  // database goes before its directory is removed.
  SearchTest() : database(openProjectDatabase(dir.path() + QStringLiteral("/project.db"))) {}

  void asset(const QString& id, const QString& name, const QString& type = QStringLiteral("character"),
             const QString& project = kSearchProject) {
    // Every row gets the same fixed time, so no expected order can rest on a timestamp.
    const DateTime now = DateTime::utcFromFields(2026, 5, 6, 7, 8, 9, 0);
    database->insert(db::AssetsCompanion::insert(id, project, name, type, now, now));
  }
  void faction(const QString& id, const QString& name, const QString& project = kSearchProject) {
    database->insert(db::FactionsCompanion::insert(id, project, name));
  }
  QList<GlobalSearchHit> search(const QString& query) {
    // A new launcher each time, so one search() call can't cancel another.
    GlobalSearchLauncher launcher(*database);
    return blockingWait(launcher.search(query, kSearchProject));
  }
  static QStringList describe(const QList<GlobalSearchHit>& hits) {
    QStringList out;
    for (const GlobalSearchHit& hit : hits) {
      // Each arg() call fills the lowest-numbered places left: name and kind take %1 and %2, the
      // score %3, the id and the suffix %4 and %5. A hit without an asset type is marked, as in
      // "Arakan Pact faction 80 f1 (faction)".
      out << QStringLiteral("%1 %2 %3 %4%5")
                 .arg(hit.name, hit.kind)
                 .arg(hit.score)
                 .arg(hit.id, hit.assetType ? QString() : QStringLiteral(" (faction)"));
    }
    return out;
  }

  QTemporaryDir dir;
  std::unique_ptr<ProjectDatabase> database;
};

// " ARA " is searched as "ara". A whole name scores 100, a name starting with it 80 and one
// containing it elsewhere 60. "Arakan Pact" precedes "Aranel" at 80 because k sorts before n. The
// "x" rows and "f2" would match by name but drop out: "x1" and "f2" belong to "p2", and
// "Character" and "hair_variant" are not accepted type names.
TEST_F(SearchTest, ScoresTrimmedCaseFoldedNamesAndSkipsForeignRows) {
  asset(QStringLiteral("a1"), QStringLiteral("Aranel"));
  asset(QStringLiteral("a2"), QStringLiteral("ara"), QStringLiteral("powerSystem"));
  asset(QStringLiteral("a3"), QStringLiteral("Tiara"), QStringLiteral("environment"));
  asset(QStringLiteral("a4"), QStringLiteral("Bolt"));
  asset(QStringLiteral("x1"), QStringLiteral("Ara"), QStringLiteral("character"), QStringLiteral("p2"));
  asset(QStringLiteral("x2"), QStringLiteral("Aramis"), QStringLiteral("Character"));
  asset(QStringLiteral("x3"), QStringLiteral("Arable"), QStringLiteral("hair_variant"));
  faction(QStringLiteral("f1"), QStringLiteral("Arakan Pact"));
  faction(QStringLiteral("f2"), QStringLiteral("ARA"), QStringLiteral("p2"));

  EXPECT_EQ(describe(search(QStringLiteral(" ARA "))),
            QStringList({"ara powerSystem 100 a2", "Arakan Pact faction 80 f1 (faction)", "Aranel character 80 a1",
                         "Tiara environment 60 a3"}));
  const QList<GlobalSearchHit> hits = search(QStringLiteral("tiara"));
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits.front().assetType, AssetType::environment);
  EXPECT_EQ(hits.front().name, QStringLiteral("Tiara")) << "the name as stored";
  EXPECT_EQ(describe(search(QStringLiteral("zzz"))), QStringList());
}

TEST_F(SearchTest, BlankQueriesReadNothing) {
  // Closed on purpose: a search that touched the database would throw, so an empty result shows
  // that blank input returns before any read.
  database->close();
  for (const char* query : {"", "   ", "\t\n"}) {
    EXPECT_TRUE(search(QString::fromUtf8(query)).isEmpty()) << "a closed database would throw if read";
  }
}

TEST_F(SearchTest, CapsAtTwentyBestFirstThenByFoldedName) {
  // 25 matches: 1 whole name, 12 starts and 12 elsewhere, mixed case.
  const QStringList names{"mira", "MIRA", "Mira",  "mirage", "Miranda", "mirror?", "Mirabel", "mirth",
                          "MIRO", "Mir",  "Miri",  "mirko",  "mirza",   "Amir",    "kamir",   "Zamir",
                          "amiR", "Emir", "emira", "Samir",  "tamir",   "Yamir",   "xamir",   "Bamir",
                          "camir"};
  int index = 0;
  // Pads the number to two digits, giving ids "m00" to "m24".
  for (const QString& name : names) asset(QStringLiteral("m%1").arg(index++, 2, 10, QLatin1Char('0')), name);
  const QList<GlobalSearchHit> hits = search(QStringLiteral("mir"));
  ASSERT_EQ(hits.size(), GlobalSearchLauncher::kMaxHits);
  QStringList shown;
  // Lower-cased because "mira", "MIRA" and "Mira" tie on the folded name, and the test does not
  // fix their order among themselves.
  for (const GlobalSearchHit& hit : hits) shown << QStringLiteral("%1:%2").arg(hit.score).arg(hit.name.toLower());
  EXPECT_EQ(shown.mid(0, 1), QStringList({"100:mir"}));
  EXPECT_EQ(shown.mid(1, 12), QStringList({"80:mira", "80:mira", "80:mira", "80:mirabel", "80:mirage", "80:miranda",
                                           "80:miri", "80:mirko", "80:miro", "80:mirror?", "80:mirth", "80:mirza"}));
  // After 1 whole name and 12 starts, 7 of the 20 places are left for the 12 remaining matches. In
  // folded order these run from "amir" to "kamir"; "samir", "tamir", "xamir", "yamir" and "zamir"
  // are cut off.
  EXPECT_EQ(shown.mid(13),
            QStringList({"60:amir", "60:amir", "60:bamir", "60:camir", "60:emir", "60:emira", "60:kamir"}));
}

TEST_F(SearchTest, ManySlicesGiveTheSameHitsAsOneStatementInTheShell) {
  // Enough rows for several slices, the best ones in the last slice.
  database->transaction([&] {
    // These names contain the word after "Row", so they score 60. The two rows inserted afterwards
    // score 100 and 80, and can lead the result only if hits from a late slice displace those
    // already kept.
    for (int i = 0; i < 3 * GlobalSearchLauncher::kSliceRows; ++i) {
      asset(QStringLiteral("r%1").arg(i), QStringLiteral("Row %1 kestrel").arg(i % 97));
    }
    asset(QStringLiteral("best"), QStringLiteral("Kestrel"));
    asset(QStringLiteral("next"), QStringLiteral("kestrels"));
  });
  const QList<GlobalSearchHit> hits = search(QStringLiteral("KESTREL"));
  ASSERT_EQ(hits.size(), 20);
  EXPECT_EQ(hits.at(0).id, QStringLiteral("best"));
  EXPECT_EQ(hits.at(1).id, QStringLiteral("next"));

  // One statement over every row, in the sqlite3 shell, agrees.
  const QString sql = GlobalSearchLauncher::rankingSql();
  // The shell binds the same numbered parameters the launcher's SQL expects. The query is given
  // already folded, and ?4 and ?5 are the lowest and highest 64-bit integers, so that range shuts
  // no row out.
  const QString script = QStringLiteral(".param set ?1 'p1'\n.param set ?2 'kestrel'\n.param set ?3 '%1'\n"
                                        ".param set ?4 -9223372036854775808\n.param set ?5 9223372036854775807\n"
                                        ".param set ?6 1\n%2;\n")
                             .arg(GlobalSearchLauncher::assetTypeNamesJson(), sql);
  QStringList expected;
  for (const QString& line : sqliteScript(database->path(), script).split('\n', Qt::SkipEmptyParts)) {
    // The shell separates columns with "|", and section 1 is the second column: "a|b|c" gives "b",
    // here the name.
    expected << line.section(QLatin1Char('|'), 1, 1);
  }
  QStringList names;
  for (const GlobalSearchHit& hit : hits) names << hit.name;
  EXPECT_EQ(names, expected);
}

TEST_F(SearchTest, ANewerSearchStopsTheOlderOne) {
  database->transaction([&] {
    // Two slices' worth of rows, so the older search still has a slice ahead of it at which to
    // notice that it was replaced.
    for (int i = 0; i < 2 * GlobalSearchLauncher::kSliceRows; ++i) asset(QStringLiteral("r%1").arg(i), "Wren");
  });
  GlobalSearchLauncher launcher(*database);
  QCoro::Task<QList<GlobalSearchHit>> older = launcher.search(QStringLiteral("wren"), kSearchProject);
  // Started on the same launcher before the first task is waited for. The displaced search ends
  // with an empty list, not an error, and the newer one still fills all 20 places.
  QCoro::Task<QList<GlobalSearchHit>> newer = launcher.search(QStringLiteral("wren"), kSearchProject);
  EXPECT_TRUE(blockingWait(std::move(older)).isEmpty()) << "stopped at its next slice";
  EXPECT_EQ(blockingWait(std::move(newer)).size(), 20);

  QCoro::Task<QList<GlobalSearchHit>> cancelled = launcher.search(QStringLiteral("wren"), kSearchProject);
  // An explicit cancel has the same outcome as being replaced: the task completes, with no hits.
  launcher.cancel();
  EXPECT_TRUE(blockingWait(std::move(cancelled)).isEmpty());
}

// The counterpart of the blank-query test: with real text the launcher does read, and the
// database's exception travels through the coroutine to whoever waits for it.
TEST_F(SearchTest, AClosedDatabaseFails) {
  asset(QStringLiteral("a1"), QStringLiteral("Aranel"));
  database->close();
  GlobalSearchLauncher launcher(*database);
  EXPECT_ANY_THROW(blockingWait(launcher.search(QStringLiteral("ara"), kSearchProject)));
}

}  // namespace
}  // namespace zelk
