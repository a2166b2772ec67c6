// The asset library over a project of 100,000 assets with tags.
// - Load: rows and tags read in slices on a worker and mapped to searchable
//   assets there,
//   against the sqlite3 shell running the same two statements over the same
//   file (process start included) in the same run. Counters
//   `ratio_vs_sqlite3_shell` (target at most 1.5) and `longest_hold_ms` (the
//   longest the event loop waited on the load; target under 50).
// - Keystroke: the query parsed, all 100,000 tested and the first page
//   handed to the paging controller (target under 30 ms).
// - Scroll: 10,000 loaded items in the grid, one painted frame per scroll
//   step; `longest_frame_ms` (target within 16).
//
// What scripts/bench-check reads:
// bench-check: BM_AssetLibraryLoad ratio_vs_sqlite3_shell <= 1.5
// bench-check: BM_AssetLibraryLoad longest_hold_ms < 50
// bench-check: BM_AssetLibraryKeystroke longest_ms < 30
// bench-check: BM_AssetLibraryScroll longest_frame_ms <= 16
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/assets/application/asset_library_reader.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/domain/asset_search_query.h"
#include "features/assets/presentation/asset_results_view.h"

#include <QEventLoop>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using zelk::bench::application;
using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

// Every other asset linked to one of 1,000 tags, every fifth (of the rest)
// with an older tag text.
const char* const kLibraryFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000), "
    "t(k, name) AS (VALUES (0,'weapon'),(1,'armor'),(2,'prop'),(3,'creature'),(4,'wardrobe'),(5,'accessory'),"
    "(6,'environment'),(7,'hair_variant')) "
    "INSERT INTO assets (id, project_id, name, description, type, favorite, created_at, updated_at) "
    "SELECT printf('asset-%06d', i), 'project-1', "
    "CASE i % 5 WHEN 0 THEN 'Red Sword ' || i WHEN 1 THEN 'Lantern ' || i WHEN 2 THEN 'Marsh ' || i "
    "WHEN 3 THEN 'Kestrel ' || i ELSE 'Cinder ' || i END, "
    "'Seen in chapter ' || (i % 40), (SELECT name FROM t WHERE k = i % 8), i % 7 = 0, 1700000000 + i, "
    "1700000000 + i FROM n; "
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
    "INSERT INTO tags (id, project_id, name) SELECT 'tag-' || i, 'project-1', 'Tag ' || i FROM n; "
    "INSERT INTO asset_tag_links (asset_id, tag_id) SELECT id, 'tag-' || (rowid % 1000) FROM assets "
    "WHERE rowid % 2 = 0; "
    "INSERT INTO asset_tags (asset_id, tag) SELECT id, 'Legacy ' || (rowid % 50) FROM assets "
    "WHERE rowid % 2 = 1 AND rowid % 5 = 1;";

QCoro::Task<void> loadInto(QString path, std::optional<zelk::SearchableAssetList>* out, QEventLoop* loop) {
  const zelk::async::StopFlag never;
  std::optional<std::vector<zelk::db::Asset>> rows =
      co_await zelk::readProjectAssetRows(path, QStringLiteral("project-1"), never);
  auto shared = std::make_shared<const std::vector<zelk::db::Asset>>(std::move(*rows));
  *out = co_await zelk::loadSearchableAssets(path, std::move(shared), never);
  loop->quit();
}

struct Load {
  zelk::SearchableAssetList assets;
  double longestHold = 0;
};

Load load(zelk::ProjectDatabase& database) {
  QEventLoop loop;
  Load run;
  // Every millisecond: a timer of 0 would spin the UI thread, taking a
  // processor from the load it measures (on two cores, half of them).
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setInterval(1);
  auto last = std::chrono::steady_clock::now();
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const auto now = std::chrono::steady_clock::now();
    run.longestHold = std::max(run.longestHold, std::chrono::duration<double>(now - last).count());
    last = now;
  });
  ticks.start();
  std::optional<zelk::SearchableAssetList> assets;
  QCoro::Task<void> task = loadInto(database.path(), &assets, &loop);
  if (!assets) loop.exec();
  const auto end = std::chrono::steady_clock::now();
  run.longestHold = std::max(run.longestHold, std::chrono::duration<double>(end - last).count());
  run.assets = assets ? std::move(*assets) : zelk::SearchableAssetList{};
  return run;
}

QByteArray libraryShellScript() {
  return QByteArrayLiteral(
      "SELECT * FROM assets WHERE project_id = 'project-1';\n"
      "SELECT l.asset_id, t.name FROM assets a JOIN asset_tag_links l ON l.asset_id = a.id "
      "JOIN tags t ON t.id = l.tag_id UNION ALL SELECT g.asset_id, g.tag FROM assets a "
      "JOIN asset_tags g ON g.asset_id = a.id "
      "WHERE NOT EXISTS (SELECT 1 FROM asset_tag_links x WHERE x.asset_id = a.id);\n");
}

struct Library {
  QTemporaryDir folder;
  std::unique_ptr<zelk::ProjectDatabase> database;
  QString path;
};

std::unique_ptr<Library> makeLibrary() {
  auto library = std::make_unique<Library>();
  library->path = library->folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(library->path);
  if (!runSqliteShell(library->path, kLibraryFill)) return nullptr;
  library->database = zelk::ProjectDatabaseService().open(library->path);
  return library;
}

void BM_AssetLibraryLoad(benchmark::State& state) {
  application();
  std::unique_ptr<Library> library = makeLibrary();
  if (!library) {
    state.SkipWithError("the assets were not made");
    return;
  }
  const QByteArray script = libraryShellScript();
  load(*library->database);
  runSqliteShell(library->path, script);
  double ours = 0;
  double shell = 0;
  double longestHold = 0;
  for (auto _ : state) {
    Load run;
    ours += seconds([&] { run = load(*library->database); });
    longestHold = std::max(longestHold, run.longestHold);
    state.PauseTiming();
    bool shellRan = false;
    shell += seconds([&] { shellRan = runSqliteShell(library->path, script); });
    if (run.assets.size() != 87'500 || !shellRan) {
      state.SkipWithError("a load came back short");
      return;
    }
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours * 1000 / iterations;
  state.counters["sqlite3_shell_ms"] = shell * 1000 / iterations;
  state.counters["ratio_vs_sqlite3_shell"] = ours / shell;
  state.counters["longest_hold_ms"] = longestHold * 1000;
}

void BM_AssetLibraryKeystroke(benchmark::State& state) {
  application();
  std::unique_ptr<Library> library = makeLibrary();
  if (!library) {
    state.SkipWithError("the assets were not made");
    return;
  }
  const zelk::SearchableAssetList assets = load(*library->database).assets;
  zelk::AssetPaginationController paging;
  const QString queries[] = {QStringLiteral("red sword"), QStringLiteral("type:weapon tag:tag"),
                             QStringLiteral("legacy 4")};
  std::size_t next = 0;
  double longest = 0;
  for (auto _ : state) {
    const QString& query = queries[next++ % std::size(queries)];
    longest = std::max(longest, seconds([&] {
                         paging.replaceSource(zelk::filterAssets(assets, query, std::nullopt, false));
                       }));
    benchmark::DoNotOptimize(paging.visibleCount());
  }
  state.counters["longest_ms"] = longest * 1000;
}

void BM_AssetLibraryScroll(benchmark::State& state) {
  application();
  zelk::SearchableAssetList items;
  for (int i = 0; i < 10'000; ++i) {
    zelk::SearchableAsset asset;
    asset.id = QStringLiteral("asset-%1").arg(i);
    asset.name = QStringLiteral("Lantern %1").arg(i);
    asset.kind = i % 2 ? zelk::AssetType::prop : zelk::AssetType::weapon;
    asset.favorite = i % 3 == 0;
    asset.tags = {QStringLiteral("Ferry"), QStringLiteral("Hero")};
    items.push_back(std::make_shared<const zelk::SearchableAsset>(std::move(asset)));
  }
  zelk::AssetResultsModel model;
  model.setItems(items);
  zelk::AssetResultsDelegate delegate;
  QListView view;
  view.setModel(&model);
  view.setItemDelegate(&delegate);
  view.setUniformItemSizes(true);
  view.setFlow(QListView::LeftToRight);
  view.setWrapping(true);
  view.setMovement(QListView::Static);
  view.setResizeMode(QListView::Adjust);
  view.setSpacing(zelk::AssetResultsDelegate::kGap / 2);
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.resize(1280, 800);
  delegate.setTileWidth(zelk::AssetResultsDelegate::tileWidthFor(view.viewport()->width()));
  view.doItemsLayout();
  QPixmap frame(view.viewport()->size());
  // Drawn once before the scroll, as a shown library is: the first frame of
  // a process also loads the fonts' glyphs and the icons.
  view.viewport()->render(&frame);
  double longest = 0;
  int step = 0;
  for (auto _ : state) {
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue((step++ * 120) % std::max(1, bar->maximum()));
    longest = std::max(longest, seconds([&] { view.viewport()->render(&frame); }));
  }
  state.counters["longest_frame_ms"] = longest * 1000;
}

}  // namespace

BENCHMARK(BM_AssetLibraryLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AssetLibraryKeystroke)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_AssetLibraryScroll)->Unit(benchmark::kMillisecond)->Iterations(300);
