// Global search over a project of 100,000 assets (and 500 factions) against
// the sqlite3 shell running the same ranking statement over every row of the
// same file in one go (its process start included), in the same run. Our
// search reads the rows in slices with a turn of the event loop between two,
// so the UI thread is never held for the whole search. Counters:
// `ratio_vs_sqlite3_shell` (target at most 2), `longest_hold_ms` (the
// longest the event loop waited on the search, i.e. the worst delay a
// keystroke could see) and `hold_share` (that hold over the whole search).
//
// What scripts/bench-check reads:
// bench-check: BM_GlobalSearch ratio_vs_sqlite3_shell <= 2
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/workspace/application/global_search_launcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kSearchedAssets = 100'000;

// Names from ten stems over the 23 types, all in one project, so that a
// query such as "ara" matches about a fifth of the rows in every way.
const char* const kSearchFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000), "
    "t(k, name) AS (VALUES (0,'character'),(1,'wardrobe'),(2,'weapon'),(3,'armor'),(4,'accessory'),(5,'creature'),"
    "(6,'vehicle'),(7,'prop'),(8,'vfx'),(9,'soundEffect'),(10,'ambience'),(11,'music'),(12,'environment'),"
    "(13,'story'),(14,'scene'),(15,'timeline'),(16,'prompt'),(17,'aiGeneration'),(18,'reference'),(19,'faction'),"
    "(20,'species'),(21,'technology'),(22,'powerSystem')) "
    "INSERT INTO assets (id, project_id, name, description, type, created_at, updated_at) "
    "SELECT printf('%08x-7d1c-4c55-9e0b-%012x', i, i * 2654435761 % 281474976710656), 'project-1', "
    "CASE i % 10 WHEN 0 THEN 'Aranel ' || i WHEN 1 THEN 'Tiara of ' || i WHEN 2 THEN 'Harbour ' || i "
    "WHEN 3 THEN 'Kestrel ' || i WHEN 4 THEN 'Marsh ' || i WHEN 5 THEN 'Lantern ' || i WHEN 6 THEN 'Quarry ' || i "
    "WHEN 7 THEN 'Sable ' || i WHEN 8 THEN 'Cinder ' || i ELSE 'Ara' END, "
    "'Seen in chapter ' || (i % 40), (SELECT name FROM t WHERE k = i % 23), 1700000000 + i, 1700000000 + i "
    "FROM n; "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
    "INSERT INTO factions (asset_id, project_id, name) SELECT 'faction-' || i, 'project-1', 'Arakan House ' || i "
    "FROM n;";

QCoro::Task<void> capture(QCoro::Task<QList<zelk::GlobalSearchHit>> task, std::optional<qsizetype>* hits,
                          QEventLoop* loop) {
  try {
    hits->emplace((co_await task).size());
  } catch (...) {
    hits->emplace(-1);
  }
  loop->quit();
}

// The search as the sheet runs it, while a zero timer stands for the
// keystrokes the event loop must keep serving.
struct Run {
  qsizetype hits = 0;
  double longestHold = 0;
};

Run search(zelk::GlobalSearchLauncher& launcher) {
  QEventLoop loop;
  Run run;
  QTimer keystrokes;
  keystrokes.setInterval(0);
  auto last = std::chrono::steady_clock::now();
  QObject::connect(&keystrokes, &QTimer::timeout, [&] {
    const auto now = std::chrono::steady_clock::now();
    run.longestHold = std::max(run.longestHold, std::chrono::duration<double>(now - last).count());
    last = now;
  });
  keystrokes.start();
  std::optional<qsizetype> hits;
  QCoro::Task<void> captured = capture(launcher.search(QStringLiteral("ara"), QStringLiteral("project-1")), &hits,
                                       &loop);
  if (!hits) loop.exec();
  const auto end = std::chrono::steady_clock::now();
  run.longestHold = std::max(run.longestHold, std::chrono::duration<double>(end - last).count());
  run.hits = hits.value_or(-1);
  return run;
}

QByteArray searchShellScript() {
  return QStringLiteral(".param set ?1 'project-1'\n.param set ?2 'ara'\n.param set ?3 '%1'\n"
                        ".param set ?4 -9223372036854775808\n.param set ?5 9223372036854775807\n.param set ?6 1\n"
                        "%2;\n")
      .arg(zelk::GlobalSearchLauncher::assetTypeNamesJson(), zelk::GlobalSearchLauncher::rankingSql())
      .toUtf8();
}

void BM_GlobalSearch(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  if (!runSqliteShell(path, kSearchFill)) {
    state.SkipWithError("the assets were not made");
    return;
  }
  std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  zelk::GlobalSearchLauncher launcher(*database);
  const QByteArray script = searchShellScript();
  // Warm the page cache and the statement cache on both sides.
  search(launcher);
  runSqliteShell(path, script);

  double ours = 0;
  double shell = 0;
  double longestHold = 0;
  for (auto _ : state) {
    Run run;
    ours += seconds([&] { run = search(launcher); });
    longestHold = std::max(longestHold, run.longestHold);
    state.PauseTiming();
    bool shellRan = false;
    shell += seconds([&] { shellRan = runSqliteShell(path, script); });
    if (run.hits != zelk::GlobalSearchLauncher::kMaxHits || !shellRan) {
      state.SkipWithError("a search came back short");
      return;
    }
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours * 1000 / iterations;
  state.counters["sqlite3_shell_ms"] = shell * 1000 / iterations;
  state.counters["ratio_vs_sqlite3_shell"] = ours / shell;
  state.counters["longest_hold_ms"] = longestHold * 1000;
  state.counters["hold_share"] = longestHold / (ours / iterations);
}

}  // namespace

BENCHMARK(BM_GlobalSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
