// The reference library on large inputs.
//
// BM_ReferenceImport: a 1 GB file imported into a package (copied under a
// temporary name while it is hashed, flushed, renamed, recorded), against
// `cp` and a flush of the same file. Targets: `throughput_vs_cp` at least
// 0.9, `extra_peak_mb` (peak resident memory during the import above the
// resident memory before it, the peak reset first) under 64.
// `sha256_alone_vs_cp` is cp's time over one SHA-256 pass of the file from
// the page cache: the most any import that hashes its bytes can reach.
// `copy_step_vs_cp` is cp's time over the import's copy step alone (the
// hashed copy and its flush, without the folders, the row and the rename),
// so that what the import loses is seen step by step.
// ZELK_BENCH_REFERENCE_MB sets the file's size (default 1024).
//
// BM_LibraryFirstScreen: 5,000 references (half of them with a picture
// file, the rest missing) set on a 1280x720 library and painted once,
// thumbnails of the first screen decoded (the image cache emptied first). Target: `first_screen_ms` at most
// 1000. BM_LibraryFilterKeystroke: one keystroke of the search field over
// the same list, the grid repainted. Target: at most 16 ms.
//
// What scripts/bench-check reads:
// bench-check: BM_ReferenceImport throughput_vs_cp >= 0.9
// bench-check: BM_ReferenceImport extra_peak_mb < 64
// bench-check: BM_LibraryFirstScreen first_screen_ms <= 1000
// bench-check: BM_LibraryFilterKeystroke keystroke_ms <= 16
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/crypto/crypto.h"
#include "core/images/cover_image_cache.h"
#include "core/time/clock.h"
#include "features/references/application/reference_import_service.h"
#include "features/references/data/flushed_hashing_copy.h"
#include "features/references/presentation/reference_library_screen.h"
#include "features/references/presentation/reference_list_model.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <memory>

namespace {

using zelk::bench::application;
using zelk::bench::resetPeakMemory;
using zelk::bench::seconds;
using zelk::bench::statusMegabytes;

qint64 environmentMegabytes(const char* name, qint64 fallback) { return zelk::bench::environmentNumber(name, fallback); }


bool writeBigFile(const QString& path, qint64 bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
  for (int i = 0; i < block.size(); ++i) block[i] = char(i * 31);
  for (qint64 written = 0; written < bytes; written += block.size()) {
    block[0] = char(written >> 22);
    if (file.write(block) != block.size()) return false;
  }
  return true;
}

QCoro::Task<void> importOnce(QCoro::Task<zelk::ReferenceModel> import, std::exception_ptr* failure, bool* done) {
  try {
    co_await std::move(import);
  } catch (...) {
    *failure = std::current_exception();
  }
  *done = true;
}

// Runs the import with the UI thread's event loop turning, as in the app.
void importAndWait(zelk::ReferenceImportService& service, zelk::ReferenceImportRequest request) {
  std::exception_ptr failure;
  bool done = false;
  zelk::async::launch(importOnce(service.importFile(std::move(request)), &failure, &done));
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (failure) std::rethrow_exception(failure);
}

void BM_ReferenceImport(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("source.bin"));
  if (!writeBigFile(source, environmentMegabytes("ZELK_BENCH_REFERENCE_MB", 1024) << 20)) {
    state.SkipWithError("the source was not written");
    return;
  }
  zelk::bench::FilledProjectDatabase database;
  if (!database.make({})) {
    state.SkipWithError("the database was not made");
    return;
  }
  const QString package = folder.filePath(QStringLiteral("package"));
  QDir().mkpath(package);
  const QString copy = folder.filePath(QStringLiteral("cp.bin"));
  double ours = 0;
  double cp = 0;
  double hashOnly = 0;
  double copyStep = 0;
  double extraPeak = 0;
  int round = 0;
  for (auto _ : state) {
    // Neither run pays for write-back the other (or the source) left behind.
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
    zelk::ReferenceImportService service(*database.database, package, zelk::SystemClock::instance());
    const double before = statusMegabytes("VmRSS:");
    resetPeakMemory();
    ours += seconds([&] {
      importAndWait(service, {.name = QStringLiteral("big"),
                              .ownerAssetId = std::nullopt,
                              .primary = false,
                              .projectId = QStringLiteral("p1"),
                                          .referenceId = QStringLiteral("r%1").arg(round++),
                              .sourcePath = source});
    });
    extraPeak = std::max(extraPeak, statusMegabytes("VmHWM:") - before);
    state.PauseTiming();
    // The next round imports the same content under another id.
    database.database->execute(QStringLiteral("DELETE FROM \"references\""));
    ::sync();
    cp += seconds([&] {
      QProcess::execute(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("cp '%1' '%2' && sync '%2'").arg(source, copy)});
    });
    hashOnly += seconds([&] { benchmark::DoNotOptimize(zelk::sha256FileHex(source)); });
    QFile::remove(copy);
    ::sync();
    copyStep += seconds([&] { benchmark::DoNotOptimize(zelk::copyFileFlushedHashing(source, folder.path(), copy)); });
    QFile::remove(copy);
    QDir(package).removeRecursively();
    QDir().mkpath(package);
    state.ResumeTiming();
  }
  state.counters["throughput_vs_cp"] = cp / ours;
  state.counters["sha256_alone_vs_cp"] = cp / hashOnly;
  state.counters["copy_step_vs_cp"] = cp / copyStep;
  state.counters["extra_peak_mb"] = extraPeak;
}

struct ReferenceLibrary {
  QTemporaryDir pictures;
  std::vector<zelk::ReferenceModel> references;

  ReferenceLibrary() {
    QStringList files;
    for (int i = 0; i < 50; ++i) {
      QImage image(1600, 1200, QImage::Format_RGB32);
      image.fill(QColor::fromHsv(i * 7 % 360, 160, 200));
      const QString path = pictures.filePath(QStringLiteral("picture-%1.jpg").arg(i));
      image.save(path, "JPEG", 80);
      files << path;
    }
    for (int i = 0; i < 5000; ++i) {
      zelk::ReferenceModel model;
      model.id = QStringLiteral("ref-%1").arg(i);
      model.projectId = QStringLiteral("p1");
      model.type = zelk::kAllReferenceTypes[static_cast<std::size_t>(i % 14)];
      model.name = QStringLiteral("Reference %1 of the sample cast").arg(i);
      model.description = QStringLiteral("Pose study number %1").arg(i);
      model.priority = i % 7;
      model.primary = i % 50 == 0;
      model.filePath = i % 2 == 0 ? files[(i / 2) % files.size()] : pictures.filePath(QStringLiteral("gone-%1.png").arg(i));
      references.push_back(std::move(model));
    }
  }
};

ReferenceLibrary& library() {
  static ReferenceLibrary built;
  return built;
}

void settleThumbnails(zelk::ReferenceLibraryScreen& screen) {
  QElapsedTimer bound;
  bound.start();
  // A grab paints whether or not the offscreen window was exposed yet.
  screen.grab();
  while (screen.model()->isDecoding() && bound.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  screen.grab();
}

void BM_LibraryFirstScreen(benchmark::State& state) {
  application();
  const ReferenceLibrary& data = library();
  double total = 0;
  for (auto _ : state) {
    // Every round decodes its thumbnails afresh.
    zelk::CoverImageCache::instance().clear();
    zelk::ReferenceLibraryScreen screen;
    screen.resize(1280, 720);
    screen.setActions({}, [](const zelk::ReferenceModel&) -> QCoro::Task<void> { co_return; });
    total += seconds([&] {
      screen.setReferences(data.references);
      screen.show();
      settleThumbnails(screen);
    });
  }
  state.counters["first_screen_ms"] = total * 1000 / static_cast<double>(state.iterations());
}

void BM_LibraryFilterKeystroke(benchmark::State& state) {
  application();
  zelk::ReferenceLibraryScreen screen;
  screen.resize(1280, 720);
  screen.setReferences(library().references);
  screen.show();
  settleThumbnails(screen);
  auto* search = screen.findChild<QLineEdit*>(QStringLiteral("reference-search"));
  const QString typed = QStringLiteral("sample cast");
  double total = 0;
  int keystrokes = 0;
  for (auto _ : state) {
    for (int length = 1; length <= typed.size(); ++length) {
      total += seconds([&] {
        search->setText(typed.left(length));
        screen.grid()->viewport()->grab();
      });
      ++keystrokes;
    }
    search->clear();
  }
  state.counters["keystroke_ms"] = total * 1000 / keystrokes;
}

}  // namespace

BENCHMARK(BM_ReferenceImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LibraryFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibraryFilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);
