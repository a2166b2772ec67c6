// A novel workspace leaving and entering a project as one archive.
//
// Export: a novel folder of ZELK_BENCH_NOVEL_MB megabytes (default 1024) in
// ZELK_BENCH_NOVEL_FILES files (default 10000) written as an archive, against
// the `zip` program storing the same files with its default (deflate), each
// in the same run with a warm page cache. Counter `ratio_vs_zip` (zip's time
// / ours; target at least 0.7).
//
// Import: an archive of ZELK_BENCH_IMPORT_MB megabytes (default 500, under
// the 512 MiB cap) restored into a second project. Counter `extra_peak_mb`
// (peak resident memory during the restore above the resident memory before
// it, the peak reset first; target under 64).
//
// What scripts/bench-check reads:
// bench-check: BM_NovelExportAgainstZip ratio_vs_zip >= 0.7
// bench-check: BM_NovelImportPeakMemory extra_peak_mb < 64
#include "bench_await.h"
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/novel_workspaces/application/workspace_export_service.h"
#include "features/novel_workspaces/application/workspace_file_namespace.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "project_store/project_package/project_package.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using zelk::bench::await;
using zelk::bench::environmentNumber;
using zelk::bench::seconds;
using zelk::bench::statusMegabytes;

const QString kNovel = QStringLiteral("novel-1");

// A project package with its database, and the novel's folder filled with
// `megabytes` in `files` files, folders of 200.
struct NovelProject {
  QTemporaryDir dir;
  zelk::ProjectPackage package{QStringLiteral("bench"), dir.filePath(QStringLiteral("bench.zelkproject"))};
  std::unique_ptr<zelk::ProjectDatabase> database;
  qint64 bytes = 0;

  bool make(qint64 megabytes, int files) {
    QDir().mkpath(package.databaseDirectory());
    zelk::createProjectDatabase(package.databaseFile());
    database = zelk::ProjectDatabaseService().open(package.databaseFile());
    if (files <= 0) return true;
    const QString novel = zelk::WorkspaceFileNamespace(package).novelDirectory(kNovel);
    const qint64 perFile = (megabytes << 20) / files;
    for (int i = 0; i < files; ++i) {
      const QString folder = novel + QStringLiteral("/chapters/c%1").arg(i / 200);
      if (i % 200 == 0 && !QDir().mkpath(folder)) return false;
      if (!zelk::bench::writeNoiseFile(folder + QStringLiteral("/page-%1.bin").arg(i), perFile,
                                       static_cast<quint32>(i))) {
        return false;
      }
    }
    bytes = perFile * files;
    return true;
  }
};

void BM_NovelExportAgainstZip(benchmark::State& state) {
  zelk::bench::application();
  NovelProject project;
  if (!project.make(environmentNumber("ZELK_BENCH_NOVEL_MB", 1024),
                    static_cast<int>(environmentNumber("ZELK_BENCH_NOVEL_FILES", 10000)))) {
    state.SkipWithError("cannot build the novel folder");
    return;
  }
  const zelk::SystemClock clock;
  zelk::WorkspaceExportService service(project.package, *project.database, clock);
  const QString target = project.dir.filePath(QStringLiteral("out"));
  QDir().mkpath(target);
  const QString novel = zelk::WorkspaceFileNamespace(project.package).novelDirectory(kNovel);
  const QString zipFile = project.dir.filePath(QStringLiteral("novel.zip"));
  zelk::bench::runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat -- $(find '%1' -type f) > /dev/null").arg(novel)});
  double ours = 0;
  double zip = 0;
  for (auto _ : state) {
    QString written;
    ours += seconds([&] {
      written = await(service.exportNovel(kNovel, zelk::WorkspaceCharacterRepresentation::referenceManifest, target));
    });
    state.PauseTiming();
    QFile::remove(written);
    bool zipped = false;
    zip += seconds([&] {
      zipped = zelk::bench::runProgram(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("cd '%1' && zip -q -r '%2' .").arg(novel, zipFile)});
    });
    QFile::remove(zipFile);
    if (!zipped) state.SkipWithError("zip failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * project.bytes);
  state.counters["ratio_vs_zip"] = zip / ours;
}

void BM_NovelImportPeakMemory(benchmark::State& state) {
  zelk::bench::application();
  NovelProject source;
  if (!source.make(environmentNumber("ZELK_BENCH_IMPORT_MB", 500), 2000)) {
    state.SkipWithError("cannot build the novel folder");
    return;
  }
  const zelk::SystemClock clock;
  const QString archives = source.dir.filePath(QStringLiteral("archives"));
  QDir().mkpath(archives);
  const QString archive =
      await(zelk::WorkspaceExportService(source.package, *source.database, clock)
                .exportNovel(kNovel, zelk::WorkspaceCharacterRepresentation::referenceManifest, archives));
  // The source's files are no longer needed; only the archive is read.
  QDir(zelk::WorkspaceFileNamespace(source.package).novelDirectory(kNovel)).removeRecursively();
  double extraPeak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NovelProject target;
    target.make(0, 0);
    zelk::WorkspaceImportService service(target.package, *target.database);
    state.ResumeTiming();
    zelk::bench::resetPeakMemory();
    const double before = statusMegabytes("VmRSS:");
    const auto preflight = await(zelk::WorkspaceImportService::preflightArchive(archive));
    const zelk::WorkspaceRestoreResult result =
        await(service.restoreNovel(archive, zelk::WorkspaceImportCollisionChoice::fail, preflight));
    extraPeak = std::max(extraPeak, statusMegabytes("VmHWM:") - before);
    benchmark::DoNotOptimize(result.restoredLinks);
  }
  state.counters["archive_mb"] = static_cast<double>(QFileInfo(archive).size()) / (1 << 20);
  state.counters["extra_peak_mb"] = extraPeak;
}

}  // namespace

BENCHMARK(BM_NovelExportAgainstZip)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NovelImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);
