// Opening a big project with the app's workspace services, whose clean-ups
// of what killed operations left run beside the session: 20,000 assets
// with thumbnails, 2,000 posters, 1,000 characters with folders and 1,000
// props with their folder trees, plus before every open a few orphans of
// each kind for the sweeps to take away (100 thumbnails, 100 poster
// pictures unfinished imports copied, 20 character folders, 20 prop
// trees). The UI thread ticks every
// 5 ms from the start of the open until the sweeps have finished.
//
// `longest_ui_gap_ms` is the longest time between two ticks (target under
// 50). `ratio_vs_file_work` is the time from the end of the open until the
// sweeps finished, divided by a plain run of their file work in the same
// iteration on this thread: listing the same folders, reading every
// poster's document, walking every prop tree and deleting as many files as
// the sweeps take away (target at most 2). BM_ThumbnailImportIntoBigProject
// imports one picture into an asset of that project, once the sweeps are
// done, with the same ticks (target under 50).
//
// What scripts/bench-check reads:
// bench-check: BM_OpenBigProjectWithSweeps longest_ui_gap_ms < 50
// bench-check: BM_OpenBigProjectWithSweeps ratio_vs_file_work <= 2
// bench-check: BM_ThumbnailImportIntoBigProject longest_ui_gap_ms < 50
#include "app/bootstrap/app_workspace_services.h"
#include "bench_await.h"
#include "bench_support.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/project_package/project_package_service.h"
#include "database/project/project_database_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kSweepAssets = 20000;
constexpr int kSweepPosters = 2000;
constexpr int kSweepCharacters = 1000;
constexpr int kSweepProps = 1000;

QString propId(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

bool touch(const QString& path, const QByteArray& bytes = "x") {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The project, made once for both benchmarks.
struct BigSweepProject {
  QTemporaryDir root;
  std::optional<zelk::ProjectPackage> package;
  QString assets;
  int orphanRound = 0;

  bool make() {
    const zelk::ProjectPackageService packages(root.filePath(QStringLiteral("Projects")),
                                               zelk::SystemClock::instance());
    package = zelk::bench::await(packages.create(QStringLiteral("Big"), QStringLiteral("Big")));
    assets = package->assetsDirectory();
    const QString thumbnails = assets + QStringLiteral("/asset_thumbnails");
    // Tokens, not QString::arg: arg would read printf's "%05d" as its own fifth place.
    const QByteArray fill =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @ASSETS) "
            "INSERT INTO assets (id, project_id, name, type, thumbnail_path, created_at, updated_at) "
            "SELECT printf('a-%05d', i), '@PROJECT', 'Asset', 'prop', '@THUMBNAILS/' || printf('a-%05d_1.png', i), "
            "0, 0 FROM n; "
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHARACTERS) "
            "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
            "SELECT printf('c-%04d', i), '@PROJECT', 'Hero', 'character', 0, 0 FROM n; "
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @CHARACTERS) "
            "INSERT INTO characters (asset_id, project_id, display_name) "
            "SELECT printf('c-%04d', i), '@PROJECT', 'Hero' FROM n; "
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < @PROPS) "
            "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
            "SELECT printf('00000000-0000-4000-8000-%012d', i), '@PROJECT', 'Prop', 'prop', 0, 0 FROM n;")
            .replace(QStringLiteral("@ASSETS"), QString::number(kSweepAssets - 1))
            .replace(QStringLiteral("@CHARACTERS"), QString::number(kSweepCharacters - 1))
            .replace(QStringLiteral("@PROPS"), QString::number(kSweepProps - 1))
            .replace(QStringLiteral("@PROJECT"), package->projectId())
            .replace(QStringLiteral("@THUMBNAILS"), thumbnails)
            .toUtf8();
    if (!zelk::bench::runSqliteShell(package->databaseFile(), fill)) return false;
    QDir().mkpath(thumbnails);
    for (int i = 0; i < kSweepAssets; ++i) {
      if (!touch(thumbnails + QStringLiteral("/a-%1_1.png").arg(i, 5, 10, QLatin1Char('0')))) return false;
    }
    for (int i = 0; i < kSweepPosters; ++i) {
      const QString folder = assets + QStringLiteral("/asset_posters/a-%1").arg(i, 5, 10, QLatin1Char('0'));
      QDir().mkpath(folder);
      if (!touch(folder + QStringLiteral("/poster.json"),
                 R"({"version":1,"fields":{"title":"T"},"images":{"front":"front_1.png","back":"back_2.png"}})") ||
          !touch(folder + QStringLiteral("/front_1.png")) || !touch(folder + QStringLiteral("/back_2.png"))) {
        return false;
      }
    }
    const QStringList characterFolders{"references/face", "references/body", "references/hair", "references/poses",
                                       "references/expressions", "generated", "thumbnails", "exports"};
    for (int i = 0; i < kSweepCharacters; ++i) {
      const QString folder = assets + QStringLiteral("/characters/c-%1").arg(i, 4, 10, QLatin1Char('0'));
      for (const QString& sub : characterFolders) QDir().mkpath(folder + QLatin1Char('/') + sub);
    }
    for (int i = 0; i < kSweepProps; ++i) {
      const QString folder = assets + QStringLiteral("/props/") + propId(i);
      QDir().mkpath(folder + QStringLiteral("/references/detail"));
      QDir().mkpath(folder + QStringLiteral("/generated"));
    }
    return true;
  }

  // Poster imports whose document write failed after their copy, as a kill
  // there leaves them: the copy, and the record beside the document that
  // names it.
  bool leaveUnfinishedImports(int round) {
    QTemporaryDir sources;
    const QString picture = sources.filePath(QStringLiteral("front.png"));
    if (!touch(picture)) return false;
    zelk::AssetPosterStore store(assets, [round] { return std::int64_t(1900000000000000) + round; });
    for (int i = 0; i < 100; ++i) {
      const QString id = QStringLiteral("a-%1").arg(i * 7, 5, 10, QLatin1Char('0'));
      const QString temporary = assets + QStringLiteral("/asset_posters/") + id + QStringLiteral("/poster.json.tmp");
      if (!QDir().mkpath(temporary)) return false;
      try {
        zelk::bench::await(store.importImage(id, QStringLiteral("front"), picture));
        return false;
      } catch (const std::exception&) {
        // The write was refused, as meant.
      }
      if (!QDir(temporary).removeRecursively()) return false;
    }
    return true;
  }

  // What a few killed operations leave, with names new to each round.
  bool leaveOrphans() {
    const int round = ++orphanRound;
    for (int i = 0; i < 100; ++i) {
      if (!touch(assets + QStringLiteral("/asset_thumbnails/orphan-%1-%2.png").arg(round).arg(i))) return false;
    }
    if (!leaveUnfinishedImports(round)) return false;
    for (int i = 0; i < 20; ++i) {
      QDir().mkpath(assets + QStringLiteral("/characters/gone-%1-%2/references/face").arg(round).arg(i));
      QDir().mkpath(assets + QStringLiteral("/props/") + propId(900000 + round * 100 + i) +
                    QStringLiteral("/references/detail"));
    }
    return true;
  }
};

BigSweepProject* bigSweepProject() {
  static std::unique_ptr<BigSweepProject> project = [] {
    application();
    auto made = std::make_unique<BigSweepProject>();
    if (!made->make()) made.reset();
    return made;
  }();
  return project.get();
}

// What the sweeps' workers do, done plainly here: list, read, walk, delete.
void plainFileWork(const QString& assets, const QString& scratch) {
  int entries = 0;
  for (const QString& folder : {QStringLiteral("/asset_thumbnails"), QStringLiteral("/characters")}) {
    entries += static_cast<int>(zelk::listDirectEntries(assets + folder).size());
  }
  for (const zelk::DirectEntry& poster : zelk::listDirectEntries(assets + QStringLiteral("/asset_posters"))) {
    entries += static_cast<int>(zelk::listDirectEntries(poster.path).size());
    QFile document(poster.path + QStringLiteral("/poster.json"));
    if (document.open(QIODevice::ReadOnly)) entries += static_cast<int>(document.readAll().size() > 0);
  }
  const std::function<void(const QString&)> walk = [&](const QString& folder) {
    for (const zelk::DirectEntry& item : zelk::listDirectEntries(folder)) {
      ++entries;
      if (item.kind == zelk::DirectEntry::Kind::folder) walk(item.path);
    }
  };
  walk(assets + QStringLiteral("/props"));
  for (int i = 0; i < 240; ++i) QFile::remove(scratch + QStringLiteral("/%1").arg(i));
  benchmark::DoNotOptimize(entries);
}

// Ticks the UI thread every 5 ms while `done` is false; the longest gap.
class UiTicks {
 public:
  UiTicks() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
    m_since.start();
    m_timer.start(5);
  }
  qint64 longest() const { return m_longest; }

 private:
  QTimer m_timer;
  QElapsedTimer m_since;
  qint64 m_longest = 0;
};

zelk::ProjectSessionManager::Setup sweepSetup() {
  zelk::ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<zelk::ProjectDatabaseService>();
  setup.createWorkspaceServices = zelk::createNovelWorkspaceServices;
  return setup;
}

void BM_OpenBigProjectWithSweeps(benchmark::State& state) {
  BigSweepProject* project = bigSweepProject();
  if (project == nullptr) {
    state.SkipWithError("the project was not made");
    return;
  }
  zelk::ProjectSessionManager manager(sweepSetup());
  QTemporaryDir scratch;
  qint64 longest = 0;
  double sweeps = 0;
  double plain = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool ready = project->leaveOrphans();
    for (int i = 0; i < 240; ++i) ready = ready && touch(scratch.filePath(QString::number(i)));
    if (!ready) {
      state.SkipWithError("the orphans were not written");
      return;
    }
    ::sync();
    plain += seconds([&] { plainFileWork(project->assets, scratch.path()); });
    state.ResumeTiming();
    std::shared_ptr<zelk::ProjectSession> session;
    {
      UiTicks ticks;
      session = zelk::bench::await(manager.open(*project->package));
      sweeps += seconds([&] {
        zelk::bench::awaitVoid(zelk::novelWorkspaceServicesOf(*session)->backgroundWorkFinished());
      });
      longest = std::max(longest, ticks.longest());
    }
    state.PauseTiming();
    zelk::bench::awaitVoid(session->close());
    state.ResumeTiming();
  }
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longest);
  state.counters["sweeps_ms"] = sweeps * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_file_work"] = sweeps / plain;
}
BENCHMARK(BM_OpenBigProjectWithSweeps)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ThumbnailImportIntoBigProject(benchmark::State& state) {
  BigSweepProject* project = bigSweepProject();
  if (project == nullptr) {
    state.SkipWithError("the project was not made");
    return;
  }
  zelk::ProjectSessionManager manager(sweepSetup());
  const std::shared_ptr<zelk::ProjectSession> session = zelk::bench::await(manager.open(*project->package));
  zelk::bench::awaitVoid(zelk::novelWorkspaceServicesOf(*session)->backgroundWorkFinished());
  QTemporaryDir folder;
  const QString picture = folder.filePath(QStringLiteral("picked.png"));
  if (!zelk::bench::writeCameraJpeg(folder.filePath(QStringLiteral("camera.jpg")), 30) ||
      !QFile::copy(folder.filePath(QStringLiteral("camera.jpg")), picture)) {
    state.SkipWithError("the picture was not written");
    return;
  }
  std::int64_t micros = 1800000000000000;
  zelk::AssetThumbnailImporter importer(session, [&micros] { return micros++; });
  qint64 longest = 0;
  int round = 0;
  for (auto _ : state) {
    UiTicks ticks;
    zelk::bench::await(importer.importFromFile(QStringLiteral("a-%1").arg(round++ * 37, 5, 10, QLatin1Char('0')),
                                               picture));
    longest = std::max(longest, ticks.longest());
  }
  zelk::bench::awaitVoid(session->close());
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_ThumbnailImportIntoBigProject)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
