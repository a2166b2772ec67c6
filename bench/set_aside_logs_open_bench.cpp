// The notice of logs set aside opened over a list of 100,000 entries (7 MB,
// under the list's 64 MiB bound), as a shared archive may carry one: from
// the notice's making until it is shown and drawn, then a resize of its
// window. `longest_ui_hold_ms` is the longest the UI thread was held
// meanwhile (see ui_hold_probe.h); the list is read on a worker and the
// notice names a few entries whatever the length.
//
// What scripts/bench-check reads:
// bench-check: BM_SetAsideLogsOpen longest_ui_hold_ms < 50
#include "bench_await.h"
#include "bench_support.h"
#include "set_aside_list_support.h"
#include "ui_hold_probe.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/project_database_service.h"
#include "database/sql/database_log.h"
#include "features/workspace/presentation/set_aside_logs_notice.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_package_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using zelk::bench::application;
using zelk::bench::await;
using zelk::bench::awaitVoid;

constexpr int kOpenListed = 100000;

void settleFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_SetAsideLogsOpen(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString root = folder.filePath(QStringLiteral("Projects"));
  const zelk::ProjectPackageService packages(root, zelk::SystemClock::instance());
  const zelk::ProjectPackage package = await(packages.create(QStringLiteral("Bench"), QStringLiteral("Bench")));
  zelk::ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<zelk::ProjectDatabaseService>();
  auto manager = std::make_shared<zelk::ProjectSessionManager>(setup);
  zelk::ProviderContainer providers(std::vector<zelk::ProviderOverride>{
      zelk::projectPathsProvider.overrideWithValue(zelk::ProjectPaths::withRoot(root)),
      zelk::projectSessionManagerProvider.overrideWithValue(manager), zelk::openProjectPackageFromSession()});
  const std::shared_ptr<zelk::ProjectSession> session =
      await(providers.notifier(zelk::projectSessionProvider)->openProject(package.projectId()));
  const QString databaseFile = session->package().databaseFile();
  zelk::bench::listSetAsideLogs(databaseFile, kOpenListed);
  double longestHold = 0;
  for (auto _ : state) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(1290, 735);
    window.show();
    settleFor(100);
    const zelk::bench::UiHoldProbe probe;
    auto* notice = new zelk::SetAsideLogsNotice(providers, &window);
    column->addWidget(notice);
    column->addWidget(new QWidget(&window), 1);
    while (!notice->isVisible()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settleFor(200);
    window.resize(900, 735);
    settleFor(200);
    longestHold = std::max(longestHold, probe.longestHoldMs());
  }
  state.counters["longest_ui_hold_ms"] = longestHold;
  state.counters["listed"] = kOpenListed;
  awaitVoid(session->close());
}

BENCHMARK(BM_SetAsideLogsOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
