// "Dismiss" on the notice of logs set aside, with 3,001 of them listed
// beside the open project's database: from the click until the notice is
// gone. `longest_ui_hold_ms` is the longest the UI thread was held meanwhile
// (see ui_hold_probe.h; target under 50 ms); `list_writes` the times the
// list was written in place, counted by the kernel's notes of the folder.
//
// What scripts/bench-check reads:
// bench-check: BM_SetAsideLogsDismiss longest_ui_hold_ms < 50
// bench-check: BM_SetAsideLogsDismiss list_writes <= 1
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
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using zelk::bench::application;
using zelk::bench::await;
using zelk::bench::awaitVoid;

constexpr int kListed = 3001;

// Drains the queued notes on `fd` and returns how many were a rename to `listName`. It stops only
// when a read gives nothing or fails, so `fd` must be non-blocking. What it reads is consumed: a
// second call counts only what came since.
int writesSeen(int fd, const QString& listName) {
  // Aligned because the bytes are read in place as `inotify_event` records; one read can bring
  // many.
  alignas(inotify_event) char buffer[64 * 1024];
  int seen = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return seen;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Moves away from a name are watched too but not counted, so a file renamed onto the list
      // counts once. `len` is 0 when a note carries no name, and `name` must not be read then.
      if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && QString::fromUtf8(event->name) == listName) ++seen;
      // Records vary in length: `len` is the size of the name with its padding, so the next record
      // begins right after it.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void BM_SetAsideLogsDismiss(benchmark::State& state) {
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
  const QString listName = QFileInfo(databaseFile).fileName() + QStringLiteral(".set-aside-logs");
  // Without IN_NONBLOCK the read that finds the queue empty would wait forever in `writesSeen`.
  const int notes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The folder is watched, not the list: a rename puts a new file under the name, which a watch on
  // the old file would not follow.
  inotify_add_watch(notes, QFile::encodeName(QFileInfo(databaseFile).absolutePath()).constData(), IN_MOVED_FROM | IN_MOVED_TO);

  double longestHold = 0;
  int writes = 0;
  std::size_t listedAtClick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration begins with the full list, whatever the last dismissal left. This writes
    // straight into the file, without a rename, so it adds nothing to the count.
    zelk::bench::listSetAsideLogs(databaseFile, kListed);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* notice = new zelk::SetAsideLogsNotice(providers, &window);
    column->addWidget(notice);
    // Takes the spare height, so the notice is not stretched over the window.
    column->addWidget(new QWidget(&window), 1);
    window.resize(1290, 735);
    window.show();
    // Until the notice is drawn: its first paint is the showing's, not the
    // dismissal's.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    listedAtClick = zelk::sql::setAsideLogs(databaseFile).size();
    // The count is dropped on purpose: this empties the queue, so that renames from before the
    // click are not laid to the dismissal.
    writesSeen(notes, listName);
    state.ResumeTiming();
    const zelk::bench::UiHoldProbe probe;
    notice->findChild<QPushButton*>(QStringLiteral("set-aside-logs-dismiss"))->click();
    while (notice->isVisible()) QCoreApplication::processEvents();
    longestHold = std::max(longestHold, probe.longestHoldMs());
    state.PauseTiming();
    // The most of any one iteration, not the sum: three dismissals with one write each report 1,
    // which meets the target of at most 1.
    writes = std::max(writes, writesSeen(notes, listName));
    state.ResumeTiming();
  }
  ::close(notes);
  state.counters["longest_ui_hold_ms"] = longestHold;
  state.counters["list_writes"] = writes;
  state.counters["listed"] = static_cast<double>(listedAtClick);
  awaitVoid(session->close());
}

BENCHMARK(BM_SetAsideLogsDismiss)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
