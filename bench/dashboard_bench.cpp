// The dashboard on a large library.
//
// BM_DashboardCoversShown: six projects whose covers are 4000x6000 JPEGs,
// shown on a 1920x1080 dashboard (shelf and hero). Measured from building the
// screen until every cover is drawn from its decoded image, with the
// longest gap between ticks of a 5 ms UI timer meanwhile, after one untimed
// showing that pays the process's first-paint costs. Targets: under
// 500 ms, no gap over 100 ms. `full_decode_ms` is one of those covers decoded
// whole on the UI thread, what a naive view would do per cover; the ratio
// compares the whole dashboard with that single decode.
//
// BM_DashboardCounts: the five counts over 100,000 rows per table (and as
// many rows of another project). Target: under 50 ms. `rows_read_ms` reads
// one table's rows whole, the way a count by listing would;
// `sqlite3_shell_ms` is the sqlite3 shell running the same statement (ten
// runs in one shell, less ten runs of a constant statement, per run).
//
// What scripts/bench-check reads:
// bench-check: BM_DashboardCoversShown until_shown_ms < 500
// bench-check: BM_DashboardCoversShown longest_ui_gap_ms <= 100
// bench-check: BM_DashboardCounts counts_ms < 50
#include "bench_support.h"
#include "core/auth/auth_providers.h"
#include "core/images/cover_image_cache.h"
#include "core/images/cover_image_view.h"
#include "core/security/credential_store.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/domain/project_repository.h"
#include "project_store/persistence/project_store_providers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kCovers = 6;

class NoSecrets final : public zelk::CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
  QCoro::Task<void> write(QString, QString) override { co_return; }
  QCoro::Task<void> remove(QString) override { co_return; }
};

class CountedLibrary final : public zelk::ProjectRepository {
 public:
  QCoro::Task<std::vector<zelk::ProjectModel>> getProjects() override {
    std::vector<zelk::ProjectModel> copy = projects;
    co_return copy;
  }
  QCoro::Task<std::optional<zelk::ProjectModel>> getProject(QString) override { co_return std::nullopt; }
  QCoro::Task<void> createProject(zelk::ProjectModel) override { co_return; }
  QCoro::Task<void> updateProject(zelk::ProjectModel) override { co_return; }
  QCoro::Task<void> deleteProject(QString) override { co_return; }
  std::vector<zelk::ProjectModel> projects;
};

// Six packages with a 4000x6000 cover each, made once.
const QTemporaryDir& library() {
  static QTemporaryDir folder;
  static bool made = false;
  if (!made) {
    made = true;
    for (int i = 0; i < kCovers; ++i) {
      QImage cover(4000, 6000, QImage::Format_RGB32);
      QPainter painter(&cover);
      QLinearGradient gradient(0, 0, 4000, 6000);
      gradient.setColorAt(0, QColor::fromHsv(i * 50, 160, 200));
      gradient.setColorAt(1, QColor::fromHsv(i * 50 + 120, 200, 60));
      painter.fillRect(cover.rect(), gradient);
      for (int line = 0; line < 6000; line += 37) painter.fillRect(0, line, 4000, 3, QColor(255, 255, 255, 40));
      painter.end();
      const QString package = folder.filePath(QStringLiteral("book-%1.zelkproject").arg(i));
      QDir().mkpath(package);
      cover.save(package + QStringLiteral("/cover.jpg"), "JPG", 90);
    }
  }
  return folder;
}

std::shared_ptr<CountedLibrary> projects() {
  auto listed = std::make_shared<CountedLibrary>();
  for (int i = 0; i < kCovers; ++i) {
    zelk::ProjectModel::Fields fields;
    fields.id = QStringLiteral("book-%1").arg(i);
    fields.name = QStringLiteral("Book %1").arg(i + 1);
    fields.lastOpenedAt = zelk::DateTime::utcFromFields(2026, 1, 1 + i);
    fields.localPath = library().filePath(QStringLiteral("book-%1.zelkproject").arg(i));
    fields.thumbnailPath = QStringLiteral("cover.jpg");
    listed->projects.push_back(zelk::ProjectModel(fields));
  }
  return listed;
}

// Every cover view that shows a project's file has drawn it.
bool allShown(QWidget* screen, int* shown) {
  int count = 0;
  bool pending = false;
  for (auto* view : screen->findChildren<zelk::CoverImageView*>()) {
    if (!view->objectName().startsWith(QStringLiteral("hero-")) &&
        !view->parentWidget()->objectName().startsWith(QStringLiteral("dashboard-shelf-"))) {
      continue;
    }
    if (!view->isVisible()) continue;
    if (view->showsImage()) {
      ++count;
    } else {
      pending = true;
    }
  }
  *shown = count;
  return !pending && count > 0;
}

void BM_DashboardCoversShown(benchmark::State& state) {
  application();
  const std::shared_ptr<CountedLibrary> listed = projects();
  QTemporaryDir root;
  double totalMs = 0;
  double longestGapMs = 0;
  int shown = 0;
  // One untimed showing first: the process's first paint of any screen pays
  // once for fonts, glyphs and icons, which the app has done long before its
  // dashboard appears (splash and sign-in come first).
  const auto makeProviders = [&] {
    return std::make_unique<zelk::ProviderContainer>(std::vector<zelk::ProviderOverride>{
        zelk::projectPathsProvider.overrideWithValue(zelk::ProjectPaths::withRoot(root.path())),
        zelk::initialAuthSessionProvider.overrideWithValue(std::optional<zelk::AuthSession>(zelk::AuthSession::offline())),
        zelk::projectRepositoryProvider.overrideWithValue(listed),
        zelk::credentialStoreProvider.overrideWithValue(std::make_shared<NoSecrets>()),
    });
  };
  {
    const auto providers = makeProviders();
    zelk::DashboardScreen warmUp(*providers, zelk::DashboardNavigation{});
    warmUp.resize(1920, 1080);
    warmUp.show();
    QElapsedTimer clock;
    clock.start();
    while (!allShown(&warmUp, &shown) && clock.elapsed() < 20'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    const auto providers = makeProviders();
    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer clock;
    std::unique_ptr<zelk::DashboardScreen> screen;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestGapMs = std::max(longestGapMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
      if (screen && allShown(screen.get(), &shown)) loop.quit();
      if (clock.elapsed() > 20'000) loop.quit();
    });
    clock.start();
    sinceTick.start();
    ticker.start();
    screen = std::make_unique<zelk::DashboardScreen>(*providers, zelk::DashboardNavigation{});
    screen->resize(1920, 1080);
    screen->show();
    loop.exec();
    totalMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    screen.reset();
    QCoreApplication::processEvents();
  }
  const double fullMs = seconds([] {
                          QImageReader reader(library().filePath(QStringLiteral("book-0.zelkproject/cover.jpg")));
                          benchmark::DoNotOptimize(reader.read());
                        }) *
                        1000;
  const double runs = static_cast<double>(state.iterations());
  state.counters["covers_shown"] = shown;
  state.counters["until_shown_ms"] = totalMs / runs;
  state.counters["longest_ui_gap_ms"] = longestGapMs;
  state.counters["full_decode_ms"] = fullMs;
  state.counters["ratio_vs_one_full_decode"] = totalMs / runs / fullMs;
}

const char* const kRows =
    "BEGIN;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
    "INSERT INTO characters (asset_id, project_id, display_name) "
    "SELECT 'c' || i, 'project-' || (i % 2), 'Character ' || i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
    "INSERT INTO wardrobes (asset_id, project_id, name) SELECT 'w' || i, 'project-' || (i % 2), 'Coat' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
    "INSERT INTO weapons (asset_id, project_id, name) SELECT 'x' || i, 'project-' || (i % 2), 'Blade' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
    "INSERT INTO environments (asset_id, project_id, name) SELECT 'e' || i, 'project-' || (i % 2), 'Vale' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
    "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
    "SELECT 'a' || i, 'project-' || (i % 2), 'Asset', 'prop', 1700000000, 1700000000 FROM n;"
    "COMMIT;";

void BM_DashboardCounts(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  if (!runSqliteShell(path, kRows)) {
    state.SkipWithError("the rows were not made");
    return;
  }
  const std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  const QString project = QStringLiteral("project-1");
  const zelk::DashboardRepository repository;
  zelk::DashboardSnapshot snapshot = repository.readProjectSnapshot(*database, project);
  if (snapshot != zelk::DashboardSnapshot{100'000, 100'000, 100'000, 100'000, 100'000}) {
    state.SkipWithError("the counts are wrong");
    return;
  }
  double ours = 0;
  double rows = 0;
  for (auto _ : state) {
    ours += seconds([&] { snapshot = repository.readProjectSnapshot(*database, project); });
    state.PauseTiming();
    rows += seconds([&] { benchmark::DoNotOptimize(zelk::CharacterDao(*database).getAllCharacters(project).size()); });
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  QByteArray counts;
  QByteArray constants;
  for (int run = 0; run < 10; ++run) {
    counts += "SELECT (SELECT COUNT(*) FROM characters WHERE project_id = 'project-1'), "
              "(SELECT COUNT(*) FROM wardrobes WHERE project_id = 'project-1'), "
              "(SELECT COUNT(*) FROM weapons WHERE project_id = 'project-1'), "
              "(SELECT COUNT(*) FROM environments WHERE project_id = 'project-1'), "
              "(SELECT COUNT(*) FROM assets WHERE project_id = 'project-1');";
    constants += "SELECT 1, 2, 3, 4, 5;";
  }
  const double shell = seconds([&] { runSqliteShell(path, counts); }) - seconds([&] { runSqliteShell(path, constants); });
  state.counters["counts_ms"] = ours * 1000 / runs;
  state.counters["sqlite3_shell_ms"] = shell * 1000 / 10;
  state.counters["rows_read_ms"] = rows * 1000 / runs;
  state.counters["ratio_vs_one_table_read"] = ours / rows;
}

}  // namespace

BENCHMARK(BM_DashboardCoversShown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DashboardCounts)->Unit(benchmark::kMillisecond)->Iterations(10);
