// The character poster with camera-sized images: opening the "Overview" of a
// character whose portrait and 18 poster slots are 12-megapixel JPEG files
// (targets: the layout within 200 ms, every image within 1 s, a second
// opening with every image within 200 ms, and the process's peak resident
// memory under 300 MB, `peak_mb`, with the peak reset before the first
// opening).
//
// What scripts/bench-check reads:
// bench-check: BM_OpenCharacterPosterWithCameraImages layout_ms <= 200
// bench-check: BM_OpenCharacterPosterWithCameraImages images_ms <= 1000
// bench-check: BM_OpenCharacterPosterWithCameraImages second_opening_ms <= 200
// bench-check: BM_OpenCharacterPosterWithCameraImages peak_mb < 300
#include "bench_await.h"
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/character/application/create_character_service.h"
#include "features/character/presentation/character_poster.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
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
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::writeCameraJpeg;
using zelk::bench::resetPeakMemory;


// Both times run from the same start, so imagesMs includes layoutMs.
struct Opening {
  double layoutMs = 0;
  double imagesMs = 0;
};

// Null both while the screen has no poster view yet and while the view has no poster yet;
// openPoster turns the event loop until neither is the case.
zelk::CharacterPoster* posterOf(QWidget* screen) {
  auto* view = screen->findChild<zelk::CharacterPosterView*>();
  return view != nullptr ? view->poster() : nullptr;
}

// Tells openPoster when to stop its clock. It looks the slots up anew on each call, so slots added
// between two calls are seen.
bool posterImagesShown(QWidget* screen) {
  zelk::CharacterPoster* poster = posterOf(screen);
  if (poster == nullptr) return false;
  const QList<zelk::PosterImageSlot*> slots = poster->stack()->findChildren<zelk::PosterImageSlot*>();
  int shown = 0;
  for (zelk::PosterImageSlot* slot : slots) {
    // A slot that has a path and is still loading settles the answer at once. A slot without a
    // path does not hold it up and is simply not counted.
    if (slot->imagePath() && !slot->showsImage() && slot->isLoading()) return false;
    if (slot->showsImage()) ++shown;
  }
  // 19 is the portrait and the 18 poster slots. The wait in openPoster ends on this exact number,
  // so it has to change together with the number of slots.
  return shown == 19;
}

// Measures one change of screen from the user's side: removing the old screen, building the new
// one, laying it out and drawing its images all fall within the clock.
Opening openPoster(QWidget* frame, QPointer<QWidget>& shown, zelk::ProviderContainer& providers, const QString& id) {
  Opening result;
  QElapsedTimer clock;
  clock.start();
  // The QPointer is null before the first opening and after its screen is gone, and deleting null
  // does nothing, so no check is needed here.
  delete shown.data();
  auto* screen = new zelk::CharacterWorkspaceScreen(providers, id, QStringLiteral("Overview"));
  shown = screen;
  frame->layout()->addWidget(screen);
  while (posterOf(screen) == nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // One more turn after the poster exists, so that layout and paint events already queued count
  // towards layoutMs.
  QCoreApplication::processEvents();
  result.layoutMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  while (!posterImagesShown(screen)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  result.imagesMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  return result;
}

void BM_OpenCharacterPosterWithCameraImages(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString root = folder.filePath(QStringLiteral("Projects"));
  const zelk::ProjectPackageService packages(root, zelk::SystemClock::instance());
  const zelk::ProjectPackage package = zelk::bench::await(packages.create(QStringLiteral("Bench"), QStringLiteral("Bench")));
  zelk::ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<zelk::ProjectDatabaseService>();
  auto manager = std::make_shared<zelk::ProjectSessionManager>(setup);
  zelk::ProviderContainer providers(std::vector<zelk::ProviderOverride>{
      zelk::projectPathsProvider.overrideWithValue(zelk::ProjectPaths::withRoot(root)),
      zelk::projectSessionManagerProvider.overrideWithValue(manager), zelk::openProjectPackageFromSession()});
  const std::shared_ptr<zelk::ProjectSession> session =
      zelk::bench::await(providers.notifier(zelk::projectSessionProvider)->openProject(package.projectId()));
  // The service returns the new character's id, which the portrait, the poster slots and the
  // screen below all go by.
  const QString id = zelk::CreateCharacterService(zelk::SystemClock::instance())
                         .create(session->database(), session->package(), QStringLiteral("Ada"), package.projectId());
  const QString images = folder.filePath(QStringLiteral("camera"));
  QDir().mkpath(images);
  // One JPEG is written and serves as the portrait and as the source for each slot, so the set-up
  // encodes a single picture.
  const QString portrait = images + QStringLiteral("/portrait.jpg");
  if (!writeCameraJpeg(portrait, 40)) {
    state.SkipWithError("the images were not written");
    return;
  }
  session->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = ?"), {portrait, id});
  const std::shared_ptr<zelk::AssetPosterStore> store = providers.read(zelk::assetPosterStoreProvider);
  // Each import is awaited before the next begins, so all the slots are filled before a screen
  // opens.
  for (const QString& slot : zelk::CharacterPoster::imageSlots()) zelk::bench::await(store->importImage(id, slot, portrait));

  // Declared after the providers, so the frame, and a screen still in it, is destroyed before the
  // container that the screen refers to.
  QWidget frame;
  frame.resize(1400, 900);
  new QVBoxLayout(&frame);
  frame.show();
  QPointer<QWidget> shown;
  Opening first;
  Opening second;
  double peak = 0;
  for (auto _ : state) {
    // Without this, images cached by the pass before would make the first opening as quick as the
    // second.
    zelk::CoverImageCache::instance().clear();
    delete shown.data();
    QCoreApplication::processEvents();
    // Comes after the old screen is deleted and the cache emptied, so the peak starts from what is
    // left in memory then. The set-up's own peak from writing and importing the images is left
    // out.
    resetPeakMemory();
    const Opening one = openPoster(&frame, shown, providers, id);
    // The cache is not cleared between the two openings: the second one measures how fast the
    // poster comes back when its images may still be held.
    const Opening two = openPoster(&frame, shown, providers, id);
    // Read after both openings, so the figure covers the pair, including the change from one
    // screen to the next.
    peak = std::max(peak, zelk::bench::peakMemoryMegabytes());
    // Each figure keeps its own worst pass: layouts of 120, 150 and 130 ms report 150, even if the
    // slowest images came in another pass.
    first.layoutMs = std::max(first.layoutMs, one.layoutMs);
    first.imagesMs = std::max(first.imagesMs, one.imagesMs);
    second.imagesMs = std::max(second.imagesMs, two.imagesMs);
  }
  // The screen goes before the project is closed, so it is not left showing a character of a
  // closed project.
  delete shown.data();
  state.counters["layout_ms"] = first.layoutMs;
  state.counters["images_ms"] = first.imagesMs;
  state.counters["second_opening_ms"] = second.imagesMs;
  state.counters["peak_mb"] = peak;
  zelk::bench::awaitVoid(providers.notifier(zelk::projectSessionProvider)->closeProject());
}

}  // namespace

// Three passes, each with a first and a second opening.
BENCHMARK(BM_OpenCharacterPosterWithCameraImages)->Unit(benchmark::kMillisecond)->Iterations(3);
