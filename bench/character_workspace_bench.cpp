// The character workspace with camera-sized images: switching between two
// characters whose portrait and six references are 12-megapixel JPEG files
// (targets: the layout within 100 ms, every image within 1 s, no UI-thread
// gap over 50 ms while the UI thread ticks every 5 ms), and binding a 50 MB
// reference image against `cp` of the same file (target: at least 0.7 of
// cp's throughput, `throughput_vs_cp`).
//
// What scripts/bench-check reads:
// bench-check: BM_SwitchCharactersWithCameraImages layout_ms <= 100
// bench-check: BM_SwitchCharactersWithCameraImages images_ms <= 1000
// bench-check: BM_SwitchCharactersWithCameraImages longest_ui_gap_ms <= 50
// bench-check: BM_BindLargeReferenceImage throughput_vs_cp >= 0.7
#include "bench_await.h"
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/character/application/create_character_service.h"
#include "features/character/data/character_reference_binder.h"
#include "features/character/presentation/character_design_sheet_layout.h"
#include "features/character/presentation/character_image_box.h"
#include "features/character/presentation/character_references_card.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_package_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;
using zelk::bench::await;
using zelk::bench::awaitVoid;
using zelk::bench::writeCameraJpeg;

// The workspace of `id` in "Character Sheet" replaces the one shown; the
// times until its layout is up and until every image is drawn, and the
// longest gap between ticks of a 5 ms timer meanwhile.
struct Switch {
  double layoutMs = 0;
  double imagesMs = 0;
  // Whole milliseconds, since QElapsedTimer counts the gaps in them. About 5 is the floor, as that
  // is the timer's own interval.
  qint64 longestGapMs = 0;
};

// The design sheet's layout widget is looked up among all descendants, so its mere existence marks
// the sheet as built; switchTo then runs the queued events before it takes the time.
bool laidOut(QWidget* screen) {
  return screen->findChild<zelk::CharacterDesignSheetLayout*>() != nullptr;
}

// Seven boxes are the portrait and the six references. With fewer the sheet is still being filled,
// and without this test an empty screen would pass as finished.
bool workspaceImagesShown(QWidget* screen) {
  const QList<zelk::CharacterImageBox*> boxes = screen->findChildren<zelk::CharacterImageBox*>();
  if (boxes.size() < 7) return false;
  for (zelk::CharacterImageBox* box : boxes) {
    // A failed image counts as settled, so a file that cannot be read does not keep the wait
    // going. Hidden boxes are passed over, since they may never draw.
    if (box->isVisible() && !box->showsImage() && !box->failed()) return false;
  }
  return true;
}

Switch switchTo(QWidget* frame, QPointer<QWidget>& shown, zelk::ProviderContainer& providers, const QString& id) {
  // Emptied before the clock starts, so each switch has to load its images anew, also when it
  // returns to a character shown two switches ago.
  zelk::CoverImageCache::instance().clear();
  Switch result;
  QElapsedTimer sinceTick;
  QTimer ticks;
  // The gap between two ticks shows how long the thread was held: if building the screen takes 40
  // ms without returning to the event loop, the next tick comes late and records at least 40.
  QObject::connect(&ticks, &QTimer::timeout, [&] { result.longestGapMs = std::max(result.longestGapMs, sinceTick.restart()); });
  QElapsedTimer clock;
  clock.start();
  sinceTick.start();
  ticks.start(5);
  // Taking down the old screen is part of the switch and is timed with it. For the very first call
  // the pointer is null and nothing is deleted.
  delete shown.data();
  auto* screen = new zelk::CharacterWorkspaceScreen(providers, id, QStringLiteral("Character Sheet"));
  shown = screen;
  frame->layout()->addWidget(screen);
  while (!laidOut(screen)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Runs the layout and paint events queued so far before the layout time is taken.
  QCoreApplication::processEvents();
  result.layoutMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  while (!workspaceImagesShown(screen)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  result.imagesMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  // Adds the stretch since the last tick, which would otherwise go unrecorded if the thread was
  // busy to the end.
  result.longestGapMs = std::max(result.longestGapMs, sinceTick.elapsed());
  return result;
}

void BM_SwitchCharactersWithCameraImages(benchmark::State& state) {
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
  QStringList ids;
  for (int c = 0; c < 2; ++c) {
    // The service returns the id under which the portrait, the references and the screen are all
    // filed.
    const QString id = zelk::CreateCharacterService(zelk::SystemClock::instance())
                           .create(session->database(), session->package(), QStringLiteral("Character %1").arg(c),
                                   package.projectId());
    const QString images = package.assetsDirectory() + QStringLiteral("/character_references");
    QDir().mkpath(images);
    const QString portrait = images + QStringLiteral("/%1_portrait.jpg").arg(id);
    // The hues are 40 and 160, so the two characters have pictures of different colours.
    if (!writeCameraJpeg(portrait, 40 + c * 120)) {
      state.SkipWithError("the images were not written");
      return;
    }
    session->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = ?"), {portrait, id});
    int priority = 0;
    // Gives each slot label a file and a row of its own. `priority` is the rank and also the
    // suffix of both the file name and the row id, which keeps them apart within a character; the
    // id in front keeps the two characters apart.
    for (const QString& slot : zelk::characterReferenceSlotLabels()) {
      const QString file = images + QStringLiteral("/%1_%2.jpg").arg(id).arg(priority);
      // QFile::copy does not overwrite an existing file; the name is new on each turn, so that
      // case does not arise. Copying the portrait saves encoding six more pictures, yet each
      // reference is a separate path to load.
      QFile::copy(portrait, file);
      session->database().execute(QStringLiteral("INSERT INTO character_references (id, character_id, type, "
                                                 "file_path, priority) VALUES (?, ?, ?, ?, ?)"),
                                  {QStringLiteral("%1-%2").arg(id).arg(priority), id, slot, file, priority});
      ++priority;
    }
    ids << id;
  }
  QWidget frame;
  frame.resize(1280, 900);
  new QVBoxLayout(&frame);
  frame.show();
  QPointer<QWidget> shown;
  // Not measured: it brings up the first character, so that the first timed pass is a switch from
  // one to the other and not an opening into an empty frame. `turn` starts at 1 for the same
  // reason, and the passes go to ids[1], ids[0], ids[1] and so on.
  switchTo(&frame, shown, providers, ids[0]);
  Switch worst;
  int turn = 1;
  for (auto _ : state) {
    const Switch one = switchTo(&frame, shown, providers, ids[turn % 2]);
    ++turn;
    // The three maxima are kept apart and may come from different switches.
    worst.layoutMs = std::max(worst.layoutMs, one.layoutMs);
    worst.imagesMs = std::max(worst.imagesMs, one.imagesMs);
    worst.longestGapMs = std::max(worst.longestGapMs, one.longestGapMs);
  }
  // Deleted before the project closes, while the session and the providers it was built on are
  // still there.
  delete shown.data();
  state.counters["layout_ms"] = worst.layoutMs;
  state.counters["images_ms"] = worst.imagesMs;
  state.counters["longest_ui_gap_ms"] = static_cast<double>(worst.longestGapMs);
  awaitVoid(providers.notifier(zelk::projectSessionProvider)->closeProject());
}

void BM_BindLargeReferenceImage(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  // The one character the references are bound to; its id has to match the 'c1' passed to bind
  // below.
  if (!fixture.make("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c1', 'p1', 'Ada');")) {
    state.SkipWithError("the rows were not made");
    return;
  }
  const QString source = fixture.folder.filePath(QStringLiteral("large.png"));
  {
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly)) {
      state.SkipWithError("the source was not written");
      return;
    }
    // 50 blocks of 1 MiB, the same byte throughout: the content is no picture, only a load to
    // copy. The enclosing braces close the file, and so write out its buffer, before the binder or
    // cp reads it.
    const QByteArray block(1024 * 1024, 'r');
    for (int i = 0; i < 50; ++i) file.write(block);
  }
  zelk::CharacterReferenceBinder binder(*fixture.database, fixture.folder.filePath(QStringLiteral("assets")),
                                        zelk::SystemClock::instance());
  const QString copy = fixture.folder.filePath(QStringLiteral("cp.png"));
  double ours = 0;
  double cp = 0;
  for (auto _ : state) {
    // await turns the event loop until the binding is done, so the sum holds the whole operation
    // and not just its start.
    ours += seconds([&] { await(binder.bind(QStringLiteral("c1"), QStringLiteral("Face"), source)); });
    state.PauseTiming();
    // Run in the same pass as the binding, so that both meet similar disk conditions. `sync` is
    // inside the time, so cp is charged for reaching the disk as well, and so is starting the
    // shell.
    cp += seconds([&] {
      QProcess::execute(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("cp '%1' '%2' && sync '%2'").arg(source, copy)});
    });
    state.ResumeTiming();
  }
  // Both sides move the same number of bytes, so the ratio of throughputs is the inverse ratio of
  // times: 0.7 s for cp against 1.0 s for the binding gives 0.7, just on target.
  state.counters["throughput_vs_cp"] = cp / ours;
}

}  // namespace

// Six passes switch to each of the two characters three times.
BENCHMARK(BM_SwitchCharactersWithCameraImages)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BindLargeReferenceImage)->Unit(benchmark::kMillisecond)->Iterations(5);
