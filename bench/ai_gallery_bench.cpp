// The generation gallery over 5,000 outputs of 50 jobs, every one a small
// PNG in the package.
//
// BM_GalleryFirstScreen: the outputs read as the gallery's provider reads
// them (one query, paths joined as text), set on a 1280x720 gallery, painted,
// and painted again until every tile of the first screen shows its picture
// (the image cache emptied first). Target: `first_screen_ms` under 300.
//
// BM_GalleryScrollThrough: the grid scrolled from top to bottom a third of a
// screen at a time, each step painted and the event loop turned until the
// tiles on screen show their pictures. `longest_stall_ms` is the longest
// single step of the event loop (a paint or a turn that handles finished
// decodes), target under 50; `most_images_held` the most tile images the
// gallery held at once, at most `tiles_kept_at_most` (the lines partly on
// screen and one line above and below them). `longest_paint_ms` and
// `longest_turn_ms` tell the two kinds of step apart.
//
// What scripts/bench-check reads:
// bench-check: BM_GalleryFirstScreen first_screen_ms < 300
// bench-check: BM_GalleryScrollThrough longest_stall_ms < 50
// bench-check: BM_GalleryScrollThrough most_images_held <= 1 * tiles_kept_at_most
#include "bench_support.h"
#include "core/images/cover_image_cache.h"
#include "database/project/project_database.h"
#include "database/project/tables/ai_generation.h"
#include "features/ai/data/generation_repository.h"
#include "features/ai/domain/generation_gallery_item.h"
#include "features/ai/presentation/ai_generation_gallery_screen.h"
#include "features/ai/presentation/generation_gallery_model.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kJobs = 50;
constexpr int kOutputsPerJob = 100;

struct GalleryPackage {
  zelk::bench::FilledProjectDatabase database;
  QString root;

  bool make() {
    const QByteArray fill =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        QByteArray::number(kJobs * kOutputsPerJob - 1) +
        ")\n"
        "INSERT INTO ai_generation_jobs (id, project_id, provider_id, prompt_history_id, status, created_at) "
        "SELECT 'job-' || i, 'project-1', 'comfyui', 'h-' || i, 'completed', 1700000000 + i FROM n WHERE i < " +
        QByteArray::number(kJobs) +
        ";\n"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        QByteArray::number(kJobs * kOutputsPerJob - 1) +
        ")\n"
        "INSERT INTO ai_generation_outputs (id, job_id, output_type, local_path, mime_type, sort_order) "
        "SELECT 'job-' || (i / " + QByteArray::number(kOutputsPerJob) + ") || '-' || (i % " +
        QByteArray::number(kOutputsPerJob) + "), 'job-' || (i / " + QByteArray::number(kOutputsPerJob) +
        "), 'image', 'assets/ai/generations/job-' || (i / " + QByteArray::number(kOutputsPerJob) +
        ") || '/output_' || (i % " + QByteArray::number(kOutputsPerJob) +
        " + 1) || '.png', 'image/png', 0 FROM n;\n";
    if (!database.make(fill)) return false;
    root = database.folder.filePath(QStringLiteral("package"));
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(40, 70, 120));
    painter.fillRect(QRect(0, 160, 320, 80), QColor(20, 40, 60));
    painter.setBrush(QColor(250, 210, 140));
    painter.drawEllipse(QPoint(200, 150), 30, 30);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    for (int job = 0; job < kJobs; ++job) {
      const QString folder = root + QStringLiteral("/assets/ai/generations/job-%1").arg(job);
      if (!QDir().mkpath(folder)) return false;
      for (int n = 1; n <= kOutputsPerJob; ++n) {
        QFile file(folder + QStringLiteral("/output_%1.png").arg(n));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) return false;
      }
    }
    return true;
  }

  // As projectGenerationOutputsProvider reads them.
  std::vector<zelk::GenerationGalleryItem> items() const {
    std::vector<zelk::GenerationGalleryItem> out;
    for (const zelk::db::AiGenerationOutput& row :
         zelk::GenerationRepository(*database.database).readProjectOutputs(QStringLiteral("project-1"))) {
      if (!row.localPath() || row.localPath()->trimmed().isEmpty()) continue;
      out.push_back(zelk::galleryItemOf(row.id(), *row.localPath(), row.outputType(), root));
    }
    return out;
  }
};

GalleryPackage& package() {
  static std::unique_ptr<GalleryPackage> made;
  if (!made) {
    made = std::make_unique<GalleryPackage>();
    if (!made->make()) made.reset();
  }
  return *made;
}

// Every tile on screen has its picture or its broken box.
bool screenSettled(zelk::AiGenerationGalleryScreen& gallery) {
  zelk::GenerationGalleryModel* model = gallery.model();
  const QRect visible = gallery.grid()->viewport()->rect();
  const QModelIndex first = gallery.grid()->indexAt(visible.topLeft() + QPoint(20, 20));
  if (!first.isValid()) return false;
  for (int row = first.row(); row < model->rowCount(); ++row) {
    const QRect at = gallery.grid()->visualRect(model->index(row));
    if (at.top() > visible.bottom()) break;
    if (!at.intersects(visible)) continue;
    const auto state = model->pictureState(row);
    if (state != zelk::GenerationGalleryModel::Picture::image &&
        state != zelk::GenerationGalleryModel::Picture::broken) {
      return false;
    }
  }
  return true;
}

// The most rows the gallery keeps: every line partly on screen and one
// above and below.
int tilesKeptAtMost(zelk::AiGenerationGalleryScreen& gallery) {
  const QSize cell = gallery.grid()->gridSize();
  const QSize view = gallery.grid()->viewport()->size();
  const int columns = std::max(1, view.width() / cell.width());
  return columns * ((view.height() + cell.height() - 1) / cell.height() + 3);
}

void BM_GalleryFirstScreen(benchmark::State& state) {
  application();
  GalleryPackage& made = package();
  double longest = 0;
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    double elapsed = 0;
    {
      QElapsedTimer clock;
      clock.start();
      zelk::AiGenerationGalleryScreen gallery(made.items());
      gallery.resize(1280, 720);
      gallery.show();
      QCoreApplication::processEvents();
      while (!screenSettled(gallery) && clock.elapsed() < 10'000) {
        gallery.grid()->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      }
      elapsed = clock.nsecsElapsed() / 1e9;
      state.counters["tiles"] = gallery.model()->rowCount();
    }
    QCoreApplication::processEvents();
    longest = std::max(longest, elapsed);
    state.SetIterationTime(elapsed);
  }
  state.counters["first_screen_ms"] = longest * 1000;
}
BENCHMARK(BM_GalleryFirstScreen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GalleryScrollThrough(benchmark::State& state) {
  application();
  GalleryPackage& made = package();
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    zelk::AiGenerationGalleryScreen gallery(made.items());
    gallery.resize(1280, 720);
    gallery.show();
    QCoreApplication::processEvents();
    // The first screen settled before the timing: glyphs and icons are
    // rendered once per process, not per step.
    while (!screenSettled(gallery)) {
      gallery.grid()->viewport()->repaint();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QScrollBar* bar = gallery.grid()->verticalScrollBar();
    const int step = std::max(1, gallery.grid()->viewport()->height() / 3);
    double longestPaint = 0;
    double paintTotal = 0;
    int paints = 0;
    int slowPaints = 0;
    double longestTurn = 0;
    int mostHeld = 0;
    QElapsedTimer total;
    total.start();
    for (int at = 0;; at = std::min(at + step, bar->maximum())) {
      bar->setValue(at);
      const double paint = seconds([&] { gallery.grid()->viewport()->repaint(); });
      longestPaint = std::max(longestPaint, paint);
      paintTotal += paint;
      ++paints;
      if (paint > 0.05) ++slowPaints;
      QElapsedTimer bound;
      bound.start();
      while (!screenSettled(gallery) && bound.elapsed() < 5'000) {
        longestTurn = std::max(longestTurn, seconds([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
        longestPaint = std::max(longestPaint, seconds([&] { gallery.grid()->viewport()->repaint(); }));
      }
      mostHeld = std::max(mostHeld, gallery.model()->heldImageCount());
      if (at == bar->maximum()) break;
    }
    state.SetIterationTime(total.nsecsElapsed() / 1e9);
    state.counters["longest_stall_ms"] = std::max(longestPaint, longestTurn) * 1000;
    state.counters["longest_paint_ms"] = longestPaint * 1000;
    state.counters["longest_turn_ms"] = longestTurn * 1000;
    state.counters["scroll_paints"] = paints;
    state.counters["scroll_paints_over_50ms"] = slowPaints;
    state.counters["mean_scroll_paint_ms"] = paints > 0 ? paintTotal / paints * 1000 : 0;
    state.counters["most_images_held"] = mostHeld;
    state.counters["tiles_kept_at_most"] = tilesKeptAtMost(gallery);
  }
}
BENCHMARK(BM_GalleryScrollThrough)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
