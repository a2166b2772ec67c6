// The account centre's operational metrics on a big project: a package of
// 100,000 files and a database of 1,000,000 AI usage rows. Targets, release
// build: the warm walk under 2 s, the month's usage under 100 ms, and no
// gap over 100 ms between ticks of the UI thread while the walk runs on a
// worker. For scale, each figure comes with a reference run in the same
// process: a bare directory listing of the same tree, and SQLite counting
// every usage row.
//
// What scripts/bench-check reads:
// bench-check: BM_StorageWalk walk_ms < 2000
// bench-check: BM_UiThreadDuringWalk longest_ui_gap_ms <= 100
// bench-check: BM_MonthUsage month_ms < 100
#include "bench_support.h"
#include "core/async/worker.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/connectors/application/operational_metrics_builder.h"
#include "features/ai/data/ai_usage_log_repository.h"
#include "features/project_resilience/application/project_storage_analyzer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kFiles = 100'000;
constexpr int kFilesPerFolder = 500;

const char* const kFolders[] = {"assets/images", "assets/references", "assets/generated", "assets/audio",
                                "cache",         "backups",           "exports",          "trash"};

// Made once for all runs: writing 100,000 files takes longer than walking them.
const QString& walkedPackage() {
  static QTemporaryDir folder;
  static const bool made = [] {
    const QString root = folder.path();
    QDir().mkpath(root + QStringLiteral("/database"));
    QFile database(root + QStringLiteral("/database/project.db"));
    database.open(QIODevice::WriteOnly);
    database.write(QByteArray(1 << 20, 'd'));
    for (int i = 0; i < kFiles; ++i) {
      const QString dir =
          root + u'/' + QString::fromLatin1(kFolders[i % 8]) + QStringLiteral("/f%1").arg(i / kFilesPerFolder);
      if (i % kFilesPerFolder < 8) QDir().mkpath(dir);
      QFile file(dir + QStringLiteral("/file-%1.bin").arg(i));
      if (!file.open(QIODevice::WriteOnly)) return false;
      file.write(QByteArray(i % 97, 'x'));
    }
    return true;
  }();
  static const QString path = made ? folder.path() : QString();
  return path;
}

std::int64_t bareListing(const QString& root) {
  std::int64_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.toStdString())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  return files;
}

void BM_StorageWalk(benchmark::State& state) {
  const QString root = walkedPackage();
  if (root.isEmpty()) {
    state.SkipWithError("the package was not made");
    return;
  }
  const zelk::ProjectStorageAnalyzer analyzer(zelk::ProjectPackage(QString(), root));
  zelk::ProjectStorageReport report = analyzer.analyzeNow();  // warm the file-system caches
  bareListing(root);
  double ours = 0;
  double reference = 0;
  for (auto _ : state) {
    ours += seconds([&] { report = analyzer.analyzeNow(); });
    state.PauseTiming();
    reference += seconds([&] { benchmark::DoNotOptimize(bareListing(root)); });
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["files"] = static_cast<double>(report.files.size());
  state.counters["walk_ms"] = ours * 1000 / runs;
  state.counters["listing_ms"] = reference * 1000 / runs;
  state.counters["ratio_vs_listing"] = ours / reference;
}

// As the metrics provider runs it: the walk and its totals on a worker.
QCoro::Task<void> walkOnWorker(QString root, std::int64_t* bytes, QEventLoop* loop) {
  auto walk = [root] { return zelk::walkStorageMetrics(root); };
  const zelk::AccountOperationalMetrics metrics = co_await zelk::async::runOnWorker(std::move(walk));
  *bytes = metrics.totalStorageBytes;
  loop->quit();
}

// The UI thread keeps a 5 ms timer; the longest gap between its ticks is the
// longest stall a user would feel while the walk runs.
void BM_UiThreadDuringWalk(benchmark::State& state) {
  application();
  const QString root = walkedPackage();
  if (root.isEmpty()) {
    state.SkipWithError("the package was not made");
    return;
  }
  double longestGapMs = 0;
  double walkMs = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestGapMs = std::max(longestGapMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    QElapsedTimer walk;
    walk.start();
    sinceTick.start();
    ticker.start();
    QCoro::Task<void> running = walkOnWorker(root, &bytes, &loop);
    loop.exec();
    ticker.stop();
    walkMs += static_cast<double>(walk.nsecsElapsed()) / 1e6;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["walk_ms"] = walkMs / static_cast<double>(state.iterations());
  state.counters["longest_ui_gap_ms"] = longestGapMs;
  state.counters["timer_interval_ms"] = 5;
}

// 1,000 jobs of two projects; 1,000,000 usage rows spread evenly over the 24
// months of 2025 and 2026.
const char* const kUsage =
    "BEGIN;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO ai_generation_jobs (id, project_id, provider_id, prompt_history_id, status, created_at) "
    "SELECT 'job-' || i, CASE WHEN i % 4 = 0 THEN 'project-2' ELSE 'project-1' END, 'openai', 'p', 'completed', "
    "1735689600 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
    "INSERT INTO ai_usage_logs (id, generation_id, provider, model, prompt_tokens, completion_tokens, cost, "
    "created_at) SELECT 'usage-' || i, 'job-' || (1 + i % 1000), 'openai', 'gpt', 100 + i % 50, 200 + i % 70, "
    "0.001 * (i % 9), 1735689600 + (i * 63) FROM n;"
    "COMMIT;";

void BM_MonthUsage(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  if (!runSqliteShell(path, kUsage)) {
    state.SkipWithError("the usage rows were not written");
    return;
  }
  const std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  const QString project = QStringLiteral("project-1");
  const zelk::DateTime now = zelk::DateTime::utcFromFields(2026, 6, 15, 12);
  const QString reference = QStringLiteral("SELECT COUNT(*) FROM \"ai_usage_logs\"");
  zelk::AiUsageTotals totals = zelk::AiUsageLogRepository(*database).monthTotals(project, now);
  database->query(reference);
  if (totals.promptTokens <= 0) {
    state.SkipWithError("no usage in the month");
    return;
  }
  double ours = 0;
  double scan = 0;
  for (auto _ : state) {
    ours += seconds([&] { totals = zelk::AiUsageLogRepository(*database).monthTotals(project, now); });
    state.PauseTiming();
    scan += seconds([&] { database->query(reference); });
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(totals);
  const double runs = static_cast<double>(state.iterations());
  state.counters["month_ms"] = ours * 1000 / runs;
  state.counters["count_all_ms"] = scan * 1000 / runs;
  state.counters["ratio_vs_count_all"] = ours / scan;
  state.counters["prompt_tokens"] = static_cast<double>(totals.promptTokens);
}

}  // namespace

BENCHMARK(BM_StorageWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UiThreadDuringWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthUsage)->Unit(benchmark::kMillisecond)->Iterations(20);
