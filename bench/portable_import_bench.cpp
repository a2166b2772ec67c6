// A portable import of an archive of 200,000 small files (1,000 folders of
// 200 under assets/, as the app's own export writes it) against `unzip`
// of the same archive into an empty folder, run as a process in the same
// run. The import does more than unzip: it reads every entry twice (the
// checksum first, then the writing), checks names and secrets, rewrites the
// database and flushes what it wrote to the disk; unzip only writes.
// `ratio_vs_unzip` is the import's time over unzip's; the target is at most
// 3, which the writes by descriptor keep only when each folder is walked
// once rather than from the package root for every entry.
// ZELK_BENCH_IMPORT_ENTRIES sets another number of files.
//
// What scripts/bench-check reads:
// bench-check: BM_PortableImportManyEntries ratio_vs_unzip <= 3
#include "bench_await.h"
#include "bench_support.h"
#include "core/time/clock.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/project_resilience/application/portable_project_importer.h"
#include "project_store/project_package/project_package_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace zelk;

struct ManyEntriesArchive {
  QTemporaryDir folder;
  QString archive;
  qint64 entries = 0;
};

// Made once per run: writing and exporting the files takes longer than
// importing them.
const ManyEntriesArchive& manyEntriesArchive() {
  static const ManyEntriesArchive* made = [] {
    auto* archive = new ManyEntriesArchive;
    archive->entries = bench::environmentNumber("ZELK_BENCH_IMPORT_ENTRIES", 200'000);
    const ProjectPackageService packages(archive->folder.filePath(QStringLiteral("Source")),
                                         SystemClock::instance());
    const ProjectPackage source = bench::await(packages.create(QStringLiteral("Many"), QStringLiteral("Many")));
    const QByteArray content = QByteArrayLiteral("a small note, as many projects keep by the thousand\n");
    for (qint64 i = 0; i < archive->entries; ++i) {
      const QString folder = source.assetsDirectory() + QStringLiteral("/notes-%1").arg(i % 1000);
      if (i < 1000) QDir().mkpath(folder);
      QFile file(folder + QStringLiteral("/note-%1.txt").arg(i));
      if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return archive;
    }
    archive->archive = bench::await(
        PortableProjectExporter(archive->folder.path()).exportPortable(source));
    return archive;
  }();
  return *made;
}

void BM_PortableImportManyEntries(benchmark::State& state) {
  bench::application();
  const ManyEntriesArchive& made = manyEntriesArchive();
  if (made.archive.isEmpty()) {
    state.SkipWithError("the archive was not made");
    return;
  }
  double importSeconds = 0;
  double unzipSeconds = 0;
  for (auto _ : state) {
    QTemporaryDir projects;
    QTemporaryDir unzipped;
    bool imported = false;
    importSeconds += bench::seconds([&] {
      const ProjectPackage copy =
          bench::await(PortableProjectImporter().importArchive(made.archive, projects.filePath(QStringLiteral("p"))));
      PortableProjectImporter::finishImport(copy);
      imported = true;
    });
    bool unpacked = false;
    unzipSeconds += bench::seconds([&] {
      unpacked = bench::runProgram(QStringLiteral("unzip"), {QStringLiteral("-q"), made.archive, QStringLiteral("-d"),
                                                             unzipped.filePath(QStringLiteral("u"))});
    });
    if (!imported || !unpacked) {
      state.SkipWithError("the import or unzip failed");
      return;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(made.entries);
  state.counters["import_s"] = importSeconds / runs;
  state.counters["unzip_s"] = unzipSeconds / runs;
  state.counters["ratio_vs_unzip"] = importSeconds / unzipSeconds;
}

BENCHMARK(BM_PortableImportManyEntries)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
