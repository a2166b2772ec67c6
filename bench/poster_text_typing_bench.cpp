// Typing on a weapon's sheet in an open project, as the writer does: the
// sheet at 1400x900, its concept text (five lines) holding 600 characters,
// 300 keys (letters, spaces, a correction now and then) each from the key to
// the next frame of the sheet's canvas, the event loop running 15 ms
// between keys. Every key goes to the project's edit journal on disk; the
// delayed save stores the text once the typing stops, which is checked.
// `key_to_frame_p99_ms` (target under 16) and the median.
//
// What scripts/bench-check reads:
// bench-check: BM_PosterTextTyping key_to_frame_p99_ms < 16
#include "bench_await.h"
#include "bench_support.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/weapon/application/create_weapon_service.h"
#include "features/weapon/data/weapon_repository_impl.h"
#include "features/weapon/presentation/weapon_poster.h"
#include "features/weapon/presentation/weapon_poster_view.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_package_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using zelk::bench::application;

// Counts the paint events that reach one widget through an event filter installed in the
// constructor. The typing loop makes a new one for each key, so the count starts at zero, and Qt
// drops the filter when the object is destroyed at the end of that pass.
class PosterCanvasFrames final : public QObject {
 public:
  explicit PosterCanvasFrames(QWidget* viewport) { viewport->installEventFilter(this); }
  int frames = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++frames;
    // False lets the paint go on to the viewport; true would swallow it and no frame would be
    // drawn.
    return false;
  }
};

// Keeps the event loop running for at least `ms`. The outer check is needed because processEvents
// can return early, once nothing is pending.
void idleWhileTyping(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents, ms);
}

// What the n-th key puts in the text ("" for a Backspace), and the key.
std::pair<QString, int> posterKeyOf(int n) {
  // Tested before the space, since both cases can match: n = 119 is 39 mod 40 and also 5 mod 6,
  // and gives a Backspace. Over 300 keys this makes 7 Backspaces.
  if (n % 40 == 39) return {QString(), Qt::Key_Backspace};
  if (n % 6 == 5) return {QStringLiteral(" "), Qt::Key_Space};
  // The same offset picks the character and the key code, so they agree: n = 0, 1, 2 give a, h, o.
  return {QString(QChar(u'a' + (n * 7) % 26)), Qt::Key_A + (n * 7) % 26};
}

void BM_PosterTextTyping(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString root = folder.filePath(QStringLiteral("Projects"));
  const zelk::ProjectPackageService packages(root, zelk::SystemClock::instance());
  const zelk::ProjectPackage package =
      zelk::bench::await(packages.create(QStringLiteral("Bench"), QStringLiteral("Bench")));
  zelk::ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<zelk::ProjectDatabaseService>();
  auto manager = std::make_shared<zelk::ProjectSessionManager>(setup);
  zelk::ProviderContainer providers(std::vector<zelk::ProviderOverride>{
      zelk::projectPathsProvider.overrideWithValue(zelk::ProjectPaths::withRoot(root)),
      zelk::projectSessionManagerProvider.overrideWithValue(manager), zelk::openProjectPackageFromSession()});
  const std::shared_ptr<zelk::ProjectSession> session =
      zelk::bench::await(providers.notifier(zelk::projectSessionProvider)->openProject(package.projectId()));
  const QString id = zelk::CreateWeaponService(session->database(), session->package(), zelk::SystemClock::instance())
                         .create(QStringLiteral("Kris"), package.projectId());
  QString conceptText;
  while (conceptText.size() < 600) {
    conceptText += QStringLiteral("A blade folded from river iron, kept by the harbour guard. ");
  }
  conceptText.truncate(600);
  // Written before the weapon is read below, so the model handed to the view already holds the 600
  // characters.
  session->database().weaponDao().updatePosterFields(id, {.description = conceptText},
                                                     zelk::SystemClock::instance().now());
  const std::optional<zelk::WeaponModel> weapon =
      zelk::bench::await(zelk::WeaponRepositoryImpl(session->database(), package.projectId()).getWeapon(id));

  auto* view = new zelk::WeaponPosterView(providers, id, weapon);
  view->resize(1400, 900);
  view->show();
  // Lets the work of the first showing settle, so that it isn't charged to the first key.
  idleWhileTyping(200);
  auto* text = view->poster()->stack()->findChild<zelk::PosterText*>(QStringLiteral("poster-core-concept"));
  if (text == nullptr) {
    state.SkipWithError("the concept text was not found");
    return;
  }
  text->startEditing();
  auto* editor = qobject_cast<QPlainTextEdit*>(text->editor());
  if (editor == nullptr) {
    state.SkipWithError("the concept text is no multi-line input");
    return;
  }
  // Typing has to go on at the end, because `expected` is only ever appended to or chopped there.
  editor->moveCursor(QTextCursor::End);
  QWidget* viewport = view->poster()->canvas()->viewport();
  idleWhileTyping(100);
  QString expected = conceptText;
  std::vector<double> keys;
  for (auto _ : state) {
    for (int n = 0; n < 300; ++n) {
      const auto [typed, key] = posterKeyOf(n);
      if (typed.isEmpty()) {
        expected.chop(1);
      } else {
        expected += typed;
      }
      PosterCanvasFrames frames(viewport);
      QElapsedTimer timer;
      timer.start();
      // sendEvent delivers at once, so the editor's own handling of the key falls inside the
      // measured time.
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
      QApplication::sendEvent(editor, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
      QApplication::sendEvent(editor, &release);
      while (frames.frames == 0 && timer.elapsed() < 5000) QApplication::processEvents();
      // Read after processEvents has returned, so the painting itself is included. A key that
      // brings no paint is recorded at about 5000 ms instead of hanging the run.
      keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      idleWhileTyping(15);
    }
  }
  std::sort(keys.begin(), keys.end());
  const auto at = [&](double share) {
    // Needs the sorted list. With 300 keys, 0.99 gives index 297, the third slowest, and 0.5 gives
    // index 150; the min keeps a share of 1 inside the list.
    return keys[std::min(keys.size() - 1, static_cast<std::size_t>(share * static_cast<double>(keys.size())))];
  };
  state.counters["key_to_frame_p99_ms"] = at(0.99);
  state.counters["key_to_frame_median_ms"] = at(0.5);
  state.counters["key_to_frame_max_ms"] = keys.back();
  // The delayed save stores what was typed.
  QElapsedTimer saved;
  saved.start();
  // Reads the database anew on each call, so the loop below sees the save when it lands. The
  // comparison is with trimmed text because the last key, n = 299, types a space.
  const auto stored = [&] { return session->database().weaponDao().getWeapon(id)->description(); };
  while (stored() != expected.trimmed() && saved.elapsed() < 5000) idleWhileTyping(50);
  if (stored() != expected.trimmed()) state.SkipWithError("the stored text differs from what was typed");
  // The view goes first, while the session and providers it was built on are still open.
  delete view;
  zelk::bench::awaitVoid(providers.notifier(zelk::projectSessionProvider)->closeProject());
}

}  // namespace

// One iteration already types all 300 keys; the counters hold the result, as the benchmark's own
// time also includes the pauses between keys.
BENCHMARK(BM_PosterTextTyping)->Unit(benchmark::kMillisecond)->Iterations(1);
