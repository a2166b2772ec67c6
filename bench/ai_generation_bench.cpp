// The AI generation core on big projects. Targets, release build:
// - the job watch re-reads 2,000 jobs (query and mapping) in under 30 ms, and
//   a burst of writes within one turn causes one re-read;
// - the project's outputs (2,000 jobs, 10,000 outputs) and its usage rows
//   (10,000 jobs, 100,000 rows) each within 2x the same SQL run by the
//   sqlite3 shell on the same file;
// - a 1 GB local output copied at no less than 0.8x the throughput of `cp`
//   (and a flush) of the same file, and a remote output of 240 MB (just under
//   the largest download a generation may keep) downloaded from a loopback
//   server, each with under 32 MB of extra peak memory and no stall of the UI
//   thread over 50 ms.
//
// What scripts/bench-check reads:
// bench-check: BM_WatchProjectJobs reread_ms < 30
// bench-check: BM_WatchProjectJobs reads_per_burst <= 1
// bench-check: BM_ProjectOutputs ratio_vs_shell <= 2
// bench-check: BM_UsageForProject ratio_vs_shell <= 2
// bench-check: BM_LocalOutputCopy throughput_vs_cp >= 0.8
// bench-check: BM_LocalOutputCopy extra_peak_mb < 32
// bench-check: BM_LocalOutputCopy longest_ui_gap_ms <= 50
// bench-check: BM_RemoteOutputDownload extra_peak_mb < 32
// bench-check: BM_RemoteOutputDownload longest_ui_gap_ms <= 50
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/ai_generation.h"
#include "database/project/tables/ai_usage_catalog_reviews.h"
#include "features/ai/application/project_ai_output_service.h"
#include "features/ai/data/ai_usage_log_repository.h"
#include "features/ai/data/generation_repository.h"
#include "features/ai/domain/ai_generation_request.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using zelk::bench::application;
using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

// Written in 4 MiB blocks by writeBigFile, so the size should stay a multiple of that: 1 GiB is
// exactly 256 blocks, while an odd size would be rounded up to the next whole block.
constexpr qint64 kBigFile = 1024LL * 1024 * 1024;
// A remote output is refused past kMaxGenerationOutputBytes.
constexpr qint64 kBigDownload = 240LL * 1024 * 1024;
// Stops the build if the download limit ever drops to this size or below. Otherwise the remote
// benchmark would meet a refusal instead of a full download.
static_assert(kBigDownload < zelk::kMaxGenerationOutputBytes);

// Builds one transaction that fills jobs, outputs and usage rows. Integer division assigns
// children to parents: with 5 outputs per job, i = 7 gives output 'job-1-2' of 'job-1'. Every
// tenth job (i % 10 = 9) goes to project 'other', so a project query has rows to leave out: 2,000
// jobs leave 1,800 in 'project-1'.
QByteArray rowsSql(int jobs, int outputsPerJob, int usagePerJob) {
  // Each recursive query emits its seed row 0 before the limit is tested, so a count of 0 still
  // inserts one row. The divisors are therefore held at 1 or more, which ties that row to job-0.
  // The SQL modulo signs are followed by a space, so arg() doesn't take them for place markers.
  return QStringLiteral(
             "BEGIN;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
             "INSERT INTO ai_generation_jobs (id, project_id, provider_id, prompt_history_id, status, progress, "
             "priority, created_at) SELECT 'job-' || i, CASE WHEN i % 10 = 9 THEN 'other' ELSE 'project-1' END, "
             "'openai', 'h-' || i, 'completed', 1.0, 1, 1735689600 + i FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2) "
             "INSERT INTO ai_generation_outputs (id, job_id, output_type, local_path, mime_type, sort_order) "
             "SELECT 'job-' || (i / %4) || '-' || (i % %4), 'job-' || (i / %4), 'image', "
             "'assets/ai/generations/job-' || (i / %4) || '/output.png', 'image/png', 0 FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %3) "
             "INSERT INTO ai_usage_logs (id, generation_id, provider, model, prompt_tokens, completion_tokens, cost, "
             "created_at) SELECT 'u-' || i, 'job-' || (i / %5), 'openai', 'm', i % 50, i % 70, 0.001, "
             "1735689600 + i FROM n;"
             "COMMIT;")
      .arg(jobs)
      .arg(jobs * outputsPerJob)
      .arg(jobs * usagePerJob)
      .arg(std::max(outputsPerJob, 1))
      .arg(std::max(usagePerJob, 1))
      .toUtf8();
}

// Creates the schema first, then lets the sqlite3 shell insert the rows, and opens the file only
// after the shell is done. Returns null when the shell reports failure, so callers must test the
// result. The folder belongs to the caller and has to outlive the returned database.
std::unique_ptr<zelk::ProjectDatabase> makeDatabase(QTemporaryDir& folder, int jobs, int outputsPerJob,
                                                    int usagePerJob) {
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  if (!runSqliteShell(path, rowsSql(jobs, outputsPerJob, usagePerJob))) return nullptr;
  return zelk::ProjectDatabaseService().open(path);
}

// Times how long the event loop takes to deal with a burst of job writes while one listener
// watches the project. `reread_ms` is the mean over all iterations, but `reads_per_burst` is the
// count from the last one.
void BM_WatchProjectJobs(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const auto database = makeDatabase(folder, 2'000, 0, 0);
  if (!database) {
    state.SkipWithError("the rows were not written");
    return;
  }
  const zelk::GenerationRepository repository(*database);
  const auto watch = repository.watchProjectJobs(QStringLiteral("project-1"));
  std::size_t seen = 0;
  // The subscription is declared after the watch, the repository and the database, so it is
  // destroyed before them. Reads that carry no value leave `seen` at the last good count.
  zelk::StreamSubscription keep = watch->stream().listen(
      [&seen](const zelk::WatchedRead<std::vector<zelk::GenerationJob>>& read) {
        if (read.value) seen = read.value->size();
      });
  // Lets events already queued by the subscription run before the loop, so they aren't charged to
  // the first burst.
  QCoreApplication::processEvents();
  double reread = 0;
  int burstReads = 0;
  for (auto _ : state) {
    // readCount() is a running total, so the burst's share is the difference: 7 before and 8 after
    // means one read for the whole burst.
    const int before = watch->readCount();
    // A burst: a running, a progress and a completion write of 20 jobs.
    for (int i = 0; i < 20; ++i) {
      const QString id = QStringLiteral("job-%1").arg(i);
      for (const zelk::GenerationJobStatus status : {zelk::GenerationJobStatus::running,
                                                     zelk::GenerationJobStatus::running,
                                                     zelk::GenerationJobStatus::completed}) {
        // All 60 updates (20 jobs with 3 writes each) are launched before the event loop is turned
        // again, which is what makes them one burst. Jobs 9 and 19 are in the other project, so 18
        // of the 20 belong to the watched one.
        zelk::async::launch(zelk::GenerationRepository(*database).updateStatus(id, status));
      }
    }
    reread += seconds([] { QCoreApplication::processEvents(); });
    burstReads = watch->readCount() - before;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["reread_ms"] = reread * 1000 / runs;
  state.counters["reads_per_burst"] = burstReads;
  state.counters["jobs"] = static_cast<double>(seen);
}

// Runs our read and the shell's statement in turn over the same file. `sql` must ask for the same
// rows in the same order as `ours`, or the ratio compares different work.
void compareWithShell(benchmark::State& state, zelk::ProjectDatabase& database, const QString& path,
                      const QByteArray& sql, const std::function<std::size_t()>& ours) {
  // A first read outside the sums, so one-time costs such as filling caches don't count against
  // our side.
  std::size_t rows = ours();
  double mine = 0;
  double shell = 0;
  for (auto _ : state) {
    mine += seconds([&] { rows = ours(); });
    state.PauseTiming();
    // The benchmark's own timer is paused here, so its reported time covers our read alone; the
    // shell's time goes only into `shell`.
    shell += seconds([&] { runSqliteShell(path, sql); });
    state.ResumeTiming();
  }
  (void)database;
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = mine * 1000 / runs;
  state.counters["shell_ms"] = shell * 1000 / runs;
  // Both sides ran equally often, so the ratio of the sums equals the ratio of the means: 60 ms
  // against 40 ms gives 1.5.
  state.counters["ratio_vs_shell"] = mine / shell;
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_ProjectOutputs(benchmark::State& state) {
  QTemporaryDir folder;
  // 2,000 jobs with 5 outputs each make 10,000 outputs, of which 9,000 belong to project-1 and are
  // read.
  const auto database = makeDatabase(folder, 2'000, 5, 0);
  if (!database) {
    state.SkipWithError("the rows were not written");
    return;
  }
  const zelk::GenerationRepository repository(*database);
  // SQLite keeps the table order of a CROSS JOIN, so the jobs are the outer loop and their outputs
  // are looked up for each job.
  compareWithShell(state, *database, folder.filePath(QStringLiteral("project.db")),
                   "SELECT o.* FROM ai_generation_jobs AS j CROSS JOIN ai_generation_outputs AS o "
                   "WHERE j.project_id = 'project-1' AND o.job_id = j.id ORDER BY j.rowid, o.sort_order;",
                   [&] { return repository.readProjectOutputs(QStringLiteral("project-1")).size(); });
}

void BM_UsageForProject(benchmark::State& state) {
  QTemporaryDir folder;
  // 10,000 jobs with 10 usage rows each make 100,000 rows; the nine tenths in project-1 give
  // 90,000 to read.
  const auto database = makeDatabase(folder, 10'000, 0, 10);
  if (!database) {
    state.SkipWithError("the rows were not written");
    return;
  }
  const zelk::AiUsageLogRepository usage(*database);
  compareWithShell(state, *database, folder.filePath(QStringLiteral("project.db")),
                   "SELECT * FROM ai_usage_logs WHERE generation_id IN (SELECT id FROM ai_generation_jobs "
                   "WHERE project_id = 'project-1') ORDER BY created_at DESC;",
                   [&] { return usage.readForProject(QStringLiteral("project-1")).size(); });
}

// The peak is a high-water mark that never falls, given in kilobytes on Linux. A difference
// between two calls therefore shows only growth beyond the highest point the process had already
// reached.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Persists one output while the UI thread ticks every 5 ms; returns the
// longest gap between ticks.
// `failed` holds the error of a persist that threw.
QCoro::Task<void> persistOne(zelk::ProjectAiOutputService* service, zelk::AiGeneratedOutput output, bool* done,
                             QString* failed) {
  zelk::GenerationJob job;
  job.jobId = QStringLiteral("big");
  job.projectId = QStringLiteral("project-1");
  job.providerId = QStringLiteral("openai");
  // An error is turned into text here so that `done` is set on failure too; without that, the loop
  // in persistWithTicks would wait forever. `output` is taken by value, so the coroutine frame
  // holds its own copy across the suspension, while the two pointers rely on the caller waiting.
  try {
    co_await service->persist(0, job, output);
  } catch (const std::exception& error) {
    *failed = QString::fromUtf8(error.what());
  }
  *done = true;
}

// The timer fires on the thread that runs the event loop, so work that holds the thread delays the
// next tick and shows up as a longer gap. An idle loop gives about 5 ms; a 40 ms hold gives at
// least 40.
qint64 persistWithTicks(zelk::ProjectAiOutputService& service, const zelk::AiGeneratedOutput& output,
                        QString* failed) {
  bool done = false;
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.restart());
  });
  // Started before the launch, so work the coroutine does before it first suspends counts in the
  // first gap. restart() also needs a clock that is already running.
  sinceTick.start();
  ticks.start(5);
  // The locals handed over by pointer stay valid because this function doesn't return until `done`
  // is set. The ticks also wake the waiting loop, so the flag is looked at often.
  zelk::async::launch(persistOne(&service, output, &done, failed));
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return longest;
}

bool writeBigFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray block(4 * 1024 * 1024, 'z');
  // A short write ends the loop with false, so a full disk is reported instead of leaving a
  // smaller source to be measured.
  for (qint64 written = 0; written < kBigFile; written += block.size()) {
    if (file.write(block) != block.size()) return false;
  }
  return true;
}

// Persists a 1 GiB local file through the service and copies the same file with `cp`, in turn, in
// each iteration.
void BM_LocalOutputCopy(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("source.bin"));
  if (!writeBigFile(source)) {
    state.SkipWithError("the source was not written");
    return;
  }
  zelk::ProjectAiOutputService service(zelk::ProjectPackage(QStringLiteral("project-1"), folder.path()),
                                       zelk::SystemClock::instance());
  const zelk::AiGeneratedOutput output{zelk::AiOutputType::image, std::nullopt, std::nullopt, source,
                                       QStringLiteral("image/png")};
  const QString copy = folder.filePath(QStringLiteral("cp.bin"));
  double ours = 0;
  double cp = 0;
  qint64 stall = 0;
  // Taken after the source is written, so the memory used to make it is already part of the mark.
  const long peakBefore = peakKilobytes();
  for (auto _ : state) {
    // Neither side pays for write-back the other (or the source) left behind.
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
    QString failed;
    ours += seconds([&] { stall = std::max(stall, persistWithTicks(service, output, &failed)); });
    if (!failed.isEmpty()) {
      state.SkipWithError(failed.toStdString().c_str());
      return;
    }
    state.PauseTiming();
    ::sync();
    // The copy is flushed inside the timed part, so `cp` isn't credited for data still waiting in
    // the page cache. The same target is overwritten in each iteration.
    cp += seconds([&] {
      QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cp '%1' '%2' && sync '%2'")
                                                                          .arg(source, copy)});
    });
    state.ResumeTiming();
  }
  // Both sides move the same bytes, so the throughput ratio is the inverse of the time ratio: 2.0
  // s for `cp` and 2.5 s for ours give 0.8.
  state.counters["throughput_vs_cp"] = cp / ours;
  state.counters["extra_peak_mb"] = static_cast<double>(peakKilobytes() - peakBefore) / 1024.0;
  state.counters["longest_ui_gap_ms"] = static_cast<double>(stall);
}

void BM_RemoteOutputDownload(benchmark::State& state) {
  application();
  httplib::Server server;
  // The server shares this process, so its memory counts in the measured peak. One 64 KiB piece is
  // sent again and again instead of holding the whole body.
  const auto piece = std::make_shared<std::string>(64 * 1024, 'y');
  server.Get("/big.png", [piece](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(static_cast<std::size_t>(kBigDownload), "image/png",
                                  [piece](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // httplib calls this with a growing offset until the declared
                                    // length is sent. The min trims the last piece if the size is
                                    // no multiple of 64 KiB; 240 MiB is exactly 3,840 pieces.
                                    return sink.write(piece->data(), std::min<std::size_t>(
                                                                         piece->size(), kBigDownload - offset));
                                  });
  });
  // Binding comes before the thread starts, so the port is known here for the URL. Listening
  // blocks, hence the thread, and the wait below holds back the first request until the server
  // runs.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  QTemporaryDir folder;
  zelk::ProjectAiOutputService service(zelk::ProjectPackage(QStringLiteral("project-1"), folder.path()),
                                       zelk::SystemClock::instance());
  const zelk::AiGeneratedOutput output{zelk::AiOutputType::image, std::nullopt,
                                       QStringLiteral("http://127.0.0.1:%1/big.png").arg(port), std::nullopt,
                                       QStringLiteral("image/png")};
  qint64 stall = 0;
  const long peakBefore = peakKilobytes();
  double took = 0;
  for (auto _ : state) {
    QString failed;
    took += seconds([&] { stall = std::max(stall, persistWithTicks(service, output, &failed)); });
    if (!failed.isEmpty()) {
      // The thread must be stopped and joined before this early return as well: destroying a
      // joinable std::thread ends the process, and the thread uses `server` by reference.
      server.stop();
      thread.join();
      state.SkipWithError(failed.toStdString().c_str());
      return;
    }
  }
  server.stop();
  thread.join();
  // Decimal megabytes, unlike the peak, which divides by 1024: two downloads of 240 MiB in 2 s
  // give about 252.
  state.counters["mb_per_s"] = static_cast<double>(kBigDownload) * static_cast<double>(state.iterations()) / took / 1e6;
  state.counters["extra_peak_mb"] = static_cast<double>(peakKilobytes() - peakBefore) / 1024.0;
  state.counters["longest_ui_gap_ms"] = static_cast<double>(stall);
}

}  // namespace

BENCHMARK(BM_WatchProjectJobs)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProjectOutputs)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UsageForProject)->Unit(benchmark::kMillisecond)->Iterations(10);
// The count is fixed at two because each pass moves a gigabyte at least twice, once per side.
BENCHMARK(BM_LocalOutputCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RemoteOutputDownload)->Unit(benchmark::kMillisecond)->Iterations(2);
