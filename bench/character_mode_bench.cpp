// The project's assets for the mode views at 100,000 rows: loading
// `projectAssetsProvider` on the UI thread's connection (target under
// 500 ms, with no UI-thread gap over 50 ms while a 5 ms timer ticks) and one
// keystroke of the asset picker's search over them (target under 30 ms).
//
// What scripts/bench-check reads:
// bench-check: BM_ProjectAssetsProvider load_ms < 500
// bench-check: BM_ProjectAssetsProvider longest_ui_gap_ms <= 50
// bench-check: BM_AssetPickerKeystroke keystroke_ms < 30
#include "bench_await.h"
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/character_mode/presentation/asset_picker.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_package_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::await;
using zelk::bench::awaitVoid;

// Both benchmarks use this size, and BM_ProjectAssetsProvider also checks the loaded row count
// against it.
constexpr int kModeAssets = 100'000;

// QString::arg fills the lowest-numbered markers first, so the two calls take %1 (in both places)
// and %2 and leave the %06d of printf alone; a third call would not. 7919 shares no factor with
// 100,000, so each number from 0 to 99999 names one item, out of id order: asset-000001 is "Item
// 007919", a prop. Each of the four types gets 25,000 rows.
QString fillSql(const QString& projectId) {
  return QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             "INSERT INTO assets (id, project_id, name, description, type, created_at, updated_at) "
             "SELECT printf('asset-%06d', i), '%2', printf('Item %06d', (i * 7919) % %1), 'Carried on the salt roads', "
             "CASE i % 4 WHEN 0 THEN 'weapon' WHEN 1 THEN 'prop' WHEN 2 THEN 'wardrobe' ELSE 'armor' END, 0, 0 FROM n")
      .arg(kModeAssets)
      .arg(projectId);
}

// The rows once the provider has settled, taken as the screens take them:
// shared with the provider through a listener. `future` would hand out a
// copy of its own, which the screens never make.
std::shared_ptr<const std::vector<zelk::db::Asset>> settledAssets(zelk::ProviderContainer& providers) {
  std::shared_ptr<const std::vector<zelk::db::Asset>> rows;
  bool settled = false;
  // The listener writes to `rows` and `settled` by reference, so the subscription is declared
  // after them and ends before they do. Firing at once matters when the provider already holds its
  // value: no later change would come to end the wait.
  const zelk::ProviderSubscription listening = providers.listen(
      zelk::projectAssetsProvider,
      [&](const zelk::AsyncValue<std::vector<zelk::db::Asset>>& value) {
        if (value.isLoading()) return;
        settled = true;
        // A provider that settled with an error gives null, which the caller counts as zero rows.
        rows = value.isData() ? value.sharedValueOrNull() : nullptr;
      },
      {.fireImmediately = true});
  while (!settled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return rows;
}

void BM_ProjectAssetsProvider(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString root = folder.filePath(QStringLiteral("Projects"));
  const zelk::ProjectPackageService packages(root, zelk::SystemClock::instance());
  const zelk::ProjectPackage package = await(packages.create(QStringLiteral("Bench"), QStringLiteral("Bench")));
  zelk::ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<zelk::ProjectDatabaseService>();
  auto manager = std::make_shared<zelk::ProjectSessionManager>(setup);
  // The overrides point the providers at the temporary root and at the manager made above, so the
  // project opened below is the one just created there.
  zelk::ProviderContainer providers(std::vector<zelk::ProviderOverride>{
      zelk::projectPathsProvider.overrideWithValue(zelk::ProjectPaths::withRoot(root)),
      zelk::projectSessionManagerProvider.overrideWithValue(manager), zelk::openProjectPackageFromSession()});
  const std::shared_ptr<zelk::ProjectSession> session =
      await(providers.notifier(zelk::projectSessionProvider)->openProject(package.projectId()));
  // The rows go in before the first load, and nothing in the loop changes them, so each pass reads
  // the same 100,000.
  session->database().execute(fillSql(package.projectId()));

  double worstMs = 0;
  qint64 worstGapMs = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    QElapsedTimer sinceTick;
    qint64 gap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { gap = std::max(gap, sinceTick.restart()); });
    // Drops the value of the pass before; otherwise the listener would be handed the finished rows
    // at once and the load would not be measured.
    providers.invalidate(zelk::projectAssetsProvider);
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticks.start(5);
    // The wait inside turns the event loop, which is what lets the 5 ms timer fire while the rows
    // load.
    const std::shared_ptr<const std::vector<zelk::db::Asset>> loaded = settledAssets(providers);
    rows = loaded ? loaded->size() : 0;
    worstMs = std::max(worstMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    // The last term is the stretch since the final tick, which no tick has recorded.
    worstGapMs = std::max({worstGapMs, gap, sinceTick.elapsed()});
  }
  // Checks the last pass only, as `rows` is overwritten each time.
  if (rows != static_cast<std::size_t>(kModeAssets)) state.SkipWithError("not every asset was read");
  state.counters["load_ms"] = worstMs;
  state.counters["longest_ui_gap_ms"] = static_cast<double>(worstGapMs);
  // The project is closed while the providers and the temporary folder still exist; both go when
  // the function returns.
  awaitVoid(providers.notifier(zelk::projectSessionProvider)->closeProject());
}

void BM_AssetPickerKeystroke(benchmark::State& state) {
  application();
  std::vector<zelk::db::Asset> assets;
  assets.reserve(kModeAssets);
  const QString types[] = {QStringLiteral("weapon"), QStringLiteral("prop"), QStringLiteral("wardrobe"),
                           QStringLiteral("armor")};
  for (int i = 0; i < kModeAssets; ++i) {
    // These assets live in memory alone, with no database behind them. "sword" is in each name, so
    // "s", "sw" and "swo" below occur in all 100,000, the widest result a search can have. "item
    // 12", letter case aside, occurs in 1,111 of them: 12, 120 to 129, 1200 to 1299 and 12000 to
    // 12999.
    assets.emplace_back(QStringLiteral("asset-%1").arg(i), QStringLiteral("p"),
                        QStringLiteral("Item %1 sword").arg((i * 7919) % kModeAssets), QString(), types[i % 4],
                        QStringLiteral("1"), std::nullopt, false, zelk::DateTime(), zelk::DateTime(), std::nullopt);
  }
  zelk::AssetPicker picker(std::move(assets), QStringLiteral("weapon"), std::nullopt, {});
  picker.show();
  // Handles the events of the first showing here, so that they do not land in the first
  // keystroke's time.
  QCoreApplication::processEvents();
  const QString texts[] = {QStringLiteral("s"), QStringLiteral("sw"), QStringLiteral("swo"), QStringLiteral("item 12")};
  double worstMs = 0;
  int turn = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    // QLineEdit reports a change only when the text differs. Neighbouring texts in the cycle
    // differ, also from the last back to the first, so each turn sets off a new search.
    picker.searchField()->setText(texts[turn++ % 4]);
    // Within the measured time, so that repaints and other events queued by the change count as
    // part of the keystroke.
    QCoreApplication::processEvents();
    worstMs = std::max(worstMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["keystroke_ms"] = worstMs;
}

}  // namespace

BENCHMARK(BM_ProjectAssetsProvider)->Unit(benchmark::kMillisecond)->Iterations(5);
// Twelve passes take each of the four texts three times; the slowest one is reported.
BENCHMARK(BM_AssetPickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(12);
