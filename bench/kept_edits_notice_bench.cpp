// The notice of kept edits showing long texts: a 4 MiB paragraph (no line
// break) kept for a poster that no longer exists, and one kept for the
// project's own poster, whose field holds another 4 MiB paragraph now. The
// figure is the UI thread's hold from the moment the edits arrive until the
// notice is laid out and painted (target: under 100 ms).
//
// What scripts/bench-check reads:
// bench-check: BM_KeptEditsNoticeLongText ui_hold_ms < 100
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "bench_await.h"
#include "bench_support.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/project_database_service.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/workspace/presentation/kept_edits_notice.h"
#include "features/workspace/presentation/text_lines_preview.h"
#include "features/workspace/presentation/workspace_notice_band.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_package_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::await;
using zelk::bench::awaitVoid;

QString paragraph(const QString& words) {
  QString text = words.repeated(4 * 1024 * 1024 / static_cast<int>(words.size()));
  return text;
}

void BM_KeptEditsNoticeLongText(benchmark::State& state) {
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
      zelk::projectSessionManagerProvider.overrideWithValue(manager), zelk::openProjectPackageFromSession(),
      zelk::appKeptEditKindsOverride()});
  const std::shared_ptr<zelk::ProjectSession> session =
      await(providers.notifier(zelk::projectSessionProvider)->openProject(package.projectId()));
  const QString current = paragraph(QStringLiteral("arus pasang menyeret perahu ke karang utara "));
  awaitVoid(providers.read(zelk::assetPosterStoreProvider)
                ->setField(package.projectId(), QStringLiteral("synopsis"), current));
  const std::vector<zelk::KeptEdit> edits{
      {QStringLiteral("poster/gone-asset/synopsis"), paragraph(QStringLiteral("lonceng suar berbunyi dua kali ")),
       std::nullopt},
      {QStringLiteral("poster/") + package.projectId() + QStringLiteral("/synopsis"),
       paragraph(QStringLiteral("peta garam disimpan di bawah lantai ")), std::nullopt},
  };

  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // In its band, as the workspace shows it.
  auto* band = new zelk::WorkspaceNoticeBand(&window);
  auto* notice = new zelk::KeptEditsNotice(providers, band);
  band->addNotice(notice);
  column->addWidget(band);
  column->addWidget(new QWidget(&window), 1);
  window.resize(1290, 735);
  window.show();
  QCoreApplication::processEvents();
  const std::shared_ptr<zelk::KeptEditsWaiting> waiting = providers.notifier(zelk::keptEditsWaitingProvider);
  double holdMs = 0;
  qsizetype previews = 0;
  const QRegularExpression lineName(QStringLiteral("^kept-edit-\\d+$"));
  for (auto _ : state) {
    awaitVoid(waiting->arrive(session, edits));
    QElapsedTimer clock;
    clock.start();
    while (!notice->isVisible() || notice->findChildren<QWidget*>(lineName).size() < 2) {
      QCoreApplication::processEvents();
    }
    window.grab();
    previews = notice->findChildren<zelk::TextLinesPreview*>().size();
    holdMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    awaitVoid(waiting->arrive(session, {}));
    while (notice->isVisible()) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["ui_hold_ms"] = holdMs / static_cast<double>(state.iterations());
  // Both texts of the project's poster are shown: the figure is of the
  // whole notice, not of a line that failed.
  state.counters["previews"] = static_cast<double>(previews);
  awaitVoid(session->close());
}

BENCHMARK(BM_KeptEditsNoticeLongText)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
