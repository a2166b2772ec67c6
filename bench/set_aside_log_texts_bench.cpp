// "What it holds" over three logs set aside beside a project of
// ZELK_BENCH_OPEN_DB_MB megabytes (default 1024), each log left by a session
// killed after ZELK_BENCH_ASIDE_LOG_MB megabytes (default 20) of edits;
// none of that is timed. Each iteration opens the dialog and waits until
// every log says what it holds. `longest_ui_hold_ms` is the longest the UI
// thread was held meanwhile (ui_hold_probe.h); `scratch_mb` the most the
// temporary folder (an empty one of its own) and the project's folder held
// beyond what they held before, sampled at each turn of the loop, against
// `database_mb`, the project file's size.
//
//
// BM_WhatItHolds100000Logs: "What it holds" over 100,000 logs listed beside
// a small project, the first three left by killed sessions, the others
// files that are no log. `first_texts_ms` is the time from the show to the
// first text laid out; the list is then scrolled to its end for 2 s, as a
// reader would, with `longest_ui_hold_ms` the longest the UI thread was held
// from the show on; then Close, and `busy_after_close_ms` is the processor
// time the process spent in the second that begins 1 s after it.
//
// What scripts/bench-check reads:
// bench-check: BM_WhatItHoldsThreeLogs longest_ui_hold_ms < 50
// bench-check: BM_WhatItHoldsThreeLogs scratch_mb <= 1 * database_mb
// bench-check: BM_WhatItHolds100000Logs first_texts_ms < 1000
// bench-check: BM_WhatItHolds100000Logs longest_ui_hold_ms < 50
// bench-check: BM_WhatItHolds100000Logs busy_after_close_ms < 50
#include "bench_await.h"
#include "bench_support.h"
#include "set_aside_list_support.h"
#include "ui_hold_probe.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/workspace/presentation/set_aside_log_texts_dialog.h"
#include "project_store/project_package/project_package_service.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <csignal>
#include <ctime>

namespace {

using zelk::bench::application;
using zelk::bench::await;
using zelk::bench::environmentNumber;

constexpr int kLogs = 3;

qint64 bytesUnder(const QString& folder) {
  qint64 total = 0;
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) total += files.nextFileInfo().size();
  return total;
}

// A session in a child process edits `megabytes` of the filler and a tag,
// and is killed with its log in place; the log is then set aside under
// `asideName`. True when it is there.
bool leaveLogAside(const QString& databaseFile, qint64 megabytes, int number, const QString& asideName) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      const std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(databaseFile);
      database->setIdleLogFoldDelay(std::chrono::hours(1));
      // Keeps every edit in the log: a large commit is otherwise folded.
      sqlite3* reader = nullptr;
      if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &reader, SQLITE_OPEN_READONLY, nullptr) !=
              SQLITE_OK ||
          sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM bench_filler;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ::_exit(1);
      }
      database->execute(QStringLiteral("UPDATE bench_filler SET data = randomblob(1048576) WHERE id <= ?"),
                        {zelk::sql::SqlValue(megabytes)});
      database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES (?, 'bench', 'aside')"),
                        {zelk::sql::SqlValue(QStringLiteral("aside-%1").arg(number))});
      ::kill(::getpid(), SIGKILL);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFSIGNALED(status)) return false;
  QFile::remove(databaseFile + QStringLiteral("-shm"));
  return QFile::rename(databaseFile + QStringLiteral("-wal"), asideName) &&
         QFileInfo(asideName).size() >= megabytes * 1000000 / 2;
}

void BM_WhatItHoldsThreeLogs(benchmark::State& state) {
  application();
  QTemporaryDir root;
  const zelk::ProjectPackageService packages(root.filePath(QStringLiteral("Projects")), zelk::SystemClock::instance());
  const zelk::ProjectPackage package = await(packages.create(QStringLiteral("Large"), QStringLiteral("Large")));
  const QString databaseFile = package.databaseFile();
  const qint64 databaseMegabytes = environmentNumber("ZELK_BENCH_OPEN_DB_MB", 1024);
  const qint64 logMegabytes = std::min(environmentNumber("ZELK_BENCH_ASIDE_LOG_MB", 20), databaseMegabytes);
  if (!zelk::bench::runSqliteShell(
          databaseFile, QStringLiteral("CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, data BLOB); "
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                       "INSERT INTO bench_filler SELECT i, randomblob(1048576) FROM n;")
                            .arg(databaseMegabytes)
                            .toUtf8())) {
    state.SkipWithError("the database was not filled");
    return;
  }
  QStringList logs;
  for (int i = 0; i < kLogs; ++i) {
    const QString aside = databaseFile + QStringLiteral("-wal.unfitting-%1").arg(1700000000000000LL + i);
    if (!leaveLogAside(databaseFile, logMegabytes, i, aside)) {
      state.SkipWithError("a killed session left no log");
      return;
    }
    logs.push_back(aside);
  }
  const QString temporary = root.filePath(QStringLiteral("tmp"));
  QDir().mkpath(temporary);
  const QString projectFolder = QFileInfo(databaseFile).absolutePath();
  const QByteArray temporaryBefore = qgetenv("TMPDIR");
  double longestHold = 0;
  qint64 scratch = 0;
  for (auto _ : state) {
    const qint64 projectBefore = bytesUnder(projectFolder);
    qputenv("TMPDIR", QFile::encodeName(temporary));
    {
      const zelk::bench::UiHoldProbe probe;
      zelk::SetAsideLogTextsDialog dialog(databaseFile, logs);
      dialog.show();
      auto* status = dialog.findChild<QLabel*>(QStringLiteral("set-aside-log-texts-status"));
      auto* list = dialog.findChild<QScrollArea*>(QStringLiteral("set-aside-log-texts-list"));
      // Read to the end as a reader scrolls there: the dialog reads ahead
      // of what it shows.
      while (status != nullptr && (status->isVisible() || dialog.isReading() ||
                                   static_cast<int>(dialog.findChildren<QLabel*>(QStringLiteral("set-aside-log-texts-log"))
                                                        .size()) < kLogs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (list != nullptr) list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        scratch = std::max(scratch, bytesUnder(temporary) + std::max<qint64>(0, bytesUnder(projectFolder) - projectBefore));
      }
      longestHold = std::max(longestHold, probe.longestHoldMs());
      const int read = static_cast<int>(dialog.findChildren<QLabel*>(QStringLiteral("set-aside-log-texts-log")).size());
      if (status == nullptr || read != kLogs) {
        state.SkipWithError("the dialog did not say what each log holds");
        break;
      }
    }
    qputenv("TMPDIR", temporaryBefore);
  }
  state.counters["longest_ui_hold_ms"] = longestHold;
  state.counters["scratch_mb"] = static_cast<double>(scratch) / 1e6;
  state.counters["database_mb"] = static_cast<double>(QFileInfo(databaseFile).size()) / 1e6;
}
BENCHMARK(BM_WhatItHoldsThreeLogs)->Unit(benchmark::kMillisecond)->Iterations(3);

double processCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_WhatItHolds100000Logs(benchmark::State& state) {
  application();
  constexpr int kListed = 100000;
  QTemporaryDir root;
  const zelk::ProjectPackageService packages(root.filePath(QStringLiteral("Projects")), zelk::SystemClock::instance());
  const zelk::ProjectPackage package = await(packages.create(QStringLiteral("Many"), QStringLiteral("Many")));
  const QString databaseFile = package.databaseFile();
  if (!zelk::bench::runSqliteShell(databaseFile, "CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, data BLOB); "
                                                 "INSERT INTO bench_filler VALUES (1, randomblob(1048576));")) {
    state.SkipWithError("the database was not filled");
    return;
  }
  QStringList logs;
  for (int i = 0; i < kListed; ++i) {
    logs.push_back(databaseFile + QStringLiteral("-wal.unfitting-%1").arg(1700000000000000LL + i));
    if (i < kLogs && !leaveLogAside(databaseFile, 1, i, logs.back())) {
      state.SkipWithError("a killed session left no log");
      return;
    }
  }
  zelk::bench::listSetAsideLogs(databaseFile, kListed);
  double firstTexts = 0;
  double longestHold = 0;
  double busyAfterClose = 0;
  // Waits on the event loop without spinning, so that what the process
  // spends meanwhile is what is left running.
  const auto idle = [](int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  };
  for (auto _ : state) {
    auto probe = std::make_unique<zelk::bench::UiHoldProbe>();
    auto* dialog = new zelk::SetAsideLogTextsDialog(databaseFile, logs);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QElapsedTimer shown;
    shown.start();
    dialog->show();
    while (dialog->findChild<QWidget*>(QStringLiteral("set-aside-log-text")) == nullptr && shown.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    firstTexts = std::max(firstTexts, static_cast<double>(shown.elapsed()));
    auto* list = dialog->findChild<QScrollArea*>(QStringLiteral("set-aside-log-texts-list"));
    QElapsedTimer scrolling;
    scrolling.start();
    while (scrolling.elapsed() < 2000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    }
    longestHold = std::max(longestHold, probe->longestHoldMs());
    probe.reset();
    const qsizetype read = dialog->logsRead();
    dialog->findChild<QPushButton*>(QStringLiteral("set-aside-log-texts-close"))->click();
    idle(1000);
    const double before = processCpuMs();
    idle(1000);
    busyAfterClose = std::max(busyAfterClose, processCpuMs() - before);
    state.counters["logs_read"] = static_cast<double>(read);
  }
  state.counters["first_texts_ms"] = firstTexts;
  state.counters["longest_ui_hold_ms"] = longestHold;
  state.counters["busy_after_close_ms"] = busyAfterClose;
}
BENCHMARK(BM_WhatItHolds100000Logs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
