// Poster documents and asset pictures.
//
// BM_PosterFieldCommit: one text field set on a poster of 300 fields, the
// whole update (read, parse, write, flush, rename, folder flush), against
// writing and flushing the same bytes through a temporary file and a rename
// in the same run, one of each in turn. Target: `vs_plain_write` at most 2,
// because the document's form (read whole, parsed and written whole, its
// folder walked to by descriptor and listed for pictures) may cost as much
// again as the two flushes no safe write can skip, and no more.
// What moves it from run to run is the machine, not the commit. Both sides
// flush twice (about 0.3 ms each on a quiet disk); the commit adds some
// 0.5 ms of its own, much of it in system calls (49 to the plain write's
// 9). So the figure rises where system calls grow dear (a busy
// host of this virtual machine; under strace, which makes each dear, 2.8),
// and falls toward 1 where flushes grow slow; and a flush that meets
// another program's flush takes several ms, on either side, so beside a
// program writing and flushing 8 MiB files it went from 1.2 to 2.2 over
// ten runs. On a quiet machine it is 1.3 to 1.9. `commit_ms` and
// `plain_write_ms` (the means of each side) tell which side moved.
//
// BM_ThumbnailCard24Mp: the thumbnail card's picture view showing a
// 6000x4000 JPEG at the card's box size, from building it until the picture
// is drawn, with the longest gap between ticks of a 5 ms UI timer meanwhile.
// Target: no gap over 100 ms.
//
// What scripts/bench-check reads:
// bench-check: BM_PosterFieldCommit vs_plain_write <= 2
// bench-check: BM_ThumbnailCard24Mp longest_ui_gap_ms <= 100
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"
#include "core/images/cover_image_view.h"
#include "core/platform/file_system.h"
#include "core/state/provider_container.h"
#include "features/poster/application/asset_poster_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kFields = 300;

QCoro::Task<void> commit(zelk::AssetPosterStore* store, QString text, bool* done) {
  co_await store->setField(QStringLiteral("owner"), QStringLiteral("field.150"), text);
  *done = true;
}

void run(QCoro::Task<void> (*start)(zelk::AssetPosterStore*, QString, bool*), zelk::AssetPosterStore& store,
         const QString& text) {
  bool done = false;
  zelk::async::launch(start(&store, text, &done));
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_PosterFieldCommit(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  zelk::AssetPosterStore store(folder.path(), [] { return std::int64_t{1}; });
  for (int i = 0; i < kFields; ++i) {
    run(
        [](zelk::AssetPosterStore* s, QString text, bool* done) -> QCoro::Task<void> {
          co_await s->setField(QStringLiteral("owner"), text, QStringLiteral("A line of poster text ") + text);
          *done = true;
        },
        store, QStringLiteral("field.%1").arg(i));
  }
  const QString document = store.documentFile(QStringLiteral("owner"));
  const QString plain = folder.filePath(QStringLiteral("plain.json"));
  double ours = 0;
  double reference = 0;
  int round = 0;
  for (auto _ : state) {
    const QString text = QStringLiteral("Changed %1").arg(++round);
    ours += seconds([&] { run(commit, store, text); });
    state.PauseTiming();
    const QByteArray bytes = zelk::fs::readFile(document);
    reference += seconds([&] {
      zelk::fs::writeFileSynced(plain + QStringLiteral(".tmp"), bytes);
      zelk::fs::renamePath(plain + QStringLiteral(".tmp"), plain);
      zelk::fs::syncDirectory(folder.path());
    });
    state.ResumeTiming();
  }
  state.counters["vs_plain_write"] = ours / reference;
  state.counters["commit_ms"] = ours * 1e3 / static_cast<double>(state.iterations());
  state.counters["plain_write_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
  state.counters["file_kb"] = static_cast<double>(QFile(document).size()) / 1024.0;
}
BENCHMARK(BM_PosterFieldCommit)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ThumbnailCard24Mp(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString picture = folder.filePath(QStringLiteral("photo.jpg"));
  {
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(40, 60, 120));
    gradient.setColorAt(1, QColor(220, 160, 90));
    painter.fillRect(photo.rect(), gradient);
    painter.end();
    photo.save(picture, "JPEG", 90);
  }
  qint64 longest = 0;
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    QElapsedTimer sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    ticks.start(5);
    // The card's picture view, at the card's box size and look.
    zelk::CoverImageView view(picture, zelk::CoverImageView::Look{.radius = 10});
    view.resize(418, 522);
    view.show();
    QElapsedTimer bound;
    bound.start();
    while (!view.showsImage() && bound.elapsed() < 20'000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (!view.showsImage()) {
      state.SkipWithError("the picture was not drawn");
      return;
    }
    view.repaint();
  }
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_ThumbnailCard24Mp)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
