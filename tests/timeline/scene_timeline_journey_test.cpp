// Through the real route table and desktop shell: the story workspace's
// "Scene & timeline" opens the scene, a beat is added, its timeline opened
// and a clip dragged; back in the workspace the shell's undo key takes the
// move back, and after a reopen its redo key makes it again, which the
// timeline shows when it is opened anew.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "design_system/zelk_app_bar.h"
#include "features/story/presentation/scene_page.h"
#include "features/story/presentation/scene_workspace_screen.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/story/presentation/timeline_workspace_screen.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "projects/screen_window.h"
#include "support/async/wait_until.h"
#include "workspace/inspector_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Drives the whole application window with clicks, drags and keys, and checks each result both on
// screen and in the stored clip row. startApp() builds the window, the router and the view that
// joins them; find() then waits for visible widgets, and openTimeline() goes from a scene to its
// timeline. Edits land some time after the input that causes them, so tests wait on the database
// text or the route before the next step. Keys need an active window, so activate() runs again
// before shell shortcuts and after a dialog. TearDown() takes the pieces apart before the base
// fixture goes.
class SceneTimelineJourneyTest : public InspectorProjectTest {
 protected:
  // The order matters: the view lets go of the router before either is destroyed, and the router
  // goes before the base teardown because its routes were given a raw pointer to the provider
  // container. Draining events lets deferred deletions run while the container is still there. The
  // view is null if startApp() never ran.
  void TearDown() override {
    if (view != nullptr) view->setRouter(nullptr);
    screenWindow.reset();
    appRouter.reset();
    drainEvents();
    InspectorProjectTest::TearDown();
  }

  // The project must be open and its rows seeded before this when the location is a workspace, as
  // the first screen is built from them.
  void startApp(const QString& location) {
    screenWindow = std::make_unique<ScreenWindow>(QSize(1400, 900));
    AppRouterConfig config;
    AppRouteContext context;
    context.providers = container.get();
    config.routes = appRoutes(context);
    config.initialLocation = location;
    appRouter = std::make_unique<AppRouter>(std::move(config));
    view = screenWindow->show(new RouterView);
    view->setRouter(appRouter.get());
    activate();
  }
  void activate() {
    screenWindow->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screenWindow->window));
  }
  // Polls until a visible match exists and returns null when the wait runs out, so callers check
  // the result. Hidden widgets are passed over, which matters while covered pages still exist. If
  // several match, the last one wins; an empty name matches by type alone.
  template <class W>
  W* find(const QString& name = {}) {
    W* found = nullptr;
    waitUntil([&] {
      for (W* candidate : screenWindow->window.findChildren<W*>(name)) {
        if (candidate->isVisible()) found = candidate;
      }
      return found != nullptr;
    });
    return found;
  }
  // Gives an empty string when the router has no location, so the prefix checks simply fail and
  // keep waiting.
  QString location() const { return appRouter->currentLocation().value_or(QString()); }
  // Looks the clip up by its beat, since the clip's own id is generated.
  QString clipStart() {
    return query(*package, QStringLiteral("SELECT start_seconds FROM timeline_clips WHERE source_id = 'b1';"));
  }
  // Needs a scene on display. Null means that either the button or the timeline screen never
  // became visible.
  TimelineWorkspaceScreen* openTimeline() {
    auto* open = find<QAbstractButton>(QStringLiteral("scene-open-timeline"));
    if (open == nullptr) return nullptr;
    open->click();
    return find<TimelineWorkspaceScreen>();
  }

  std::unique_ptr<ScreenWindow> screenWindow;
  std::unique_ptr<AppRouter> appRouter;
  // Not owned here: the window is given the view in startApp(), so this pointer must not be used
  // once the window is reset.
  RouterView* view = nullptr;
};

TEST_F(SceneTimelineJourneyTest, AClipMovedOnTheScenesTimelineIsUndoneAndRedoneThroughTheShell) {
  asset(QStringLiteral("novel-1"), QStringLiteral("Lintang Senja"), QStringLiteral("story"));
  // Only the first statement has a %1 for the project id. The beat gets sort order 1, so a beat
  // added later at 0 comes before it, and it has no start time.
  for (const QString& statement :
       {QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', 'Lintang Senja')")
            .arg(projectId()),
        QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number) VALUES ('ch1', 'novel-1', "
                       "'Bab Satu', 1)"),
        QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, "
                       "updated_at) VALUES ('sc1', 'novel-1', 'ch1', 'Pelabuhan', 1, 0, 0)"),
        QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) VALUES ('b1', 'sc1', "
                       "'action', 'Kapal merapat', 1)")}) {
    session->database().execute(statement, {});
  }
  startApp(QStringLiteral("/studio/") + projectId());

  QWidget* row = find<QWidget>(QStringLiteral("explorer-row-novel-1"));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  auto* story = find<StoryWorkspaceScreen>(QStringLiteral("story-novel-1"));
  ASSERT_NE(story, nullptr);
  // No step here picks a scene; the workspace has to select sc1 by itself before its timeline
  // button can lead there.
  ASSERT_TRUE(waitUntil([&] { return story->selectedSceneId() == QStringLiteral("sc1"); }));
  auto* sceneButton = find<QPushButton>(QStringLiteral("scene-timeline-button"));
  ASSERT_NE(sceneButton, nullptr);
  sceneButton->click();
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/scene?")); }));
  auto* page = find<ScenePage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->findChild<ZelkAppBar*>()->titleLabel()->text(), "SCENE");
  auto* scene = find<SceneWorkspaceScreen>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->sceneId(), "sc1");
  EXPECT_EQ(find<QLabel>(QStringLiteral("scene-title"))->text(), "Scene — Pelabuhan");

  find<QPushButton>(QStringLiteral("scene-add-beat"))->click();
  auto* dialog = openDialog<QDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>(QStringLiteral("add-beat-content"))->setText(QStringLiteral("Derap kuda"));
  dialog->findChild<QPushButton*>(QStringLiteral("dialog-accept"))->click();
  ASSERT_TRUE(waitUntil([&] { return scene->beats().size() == 2; }));
  // The dialog took the activation, so the main window has to get it back.
  activate();

  TimelineWorkspaceScreen* timeline = openTimeline();
  ASSERT_NE(timeline, nullptr);
  // The timeline is stacked on the scene within the same ScenePage, which is why depth() and
  // topPage() are used from here on.
  EXPECT_EQ(page->depth(), 2);
  EXPECT_EQ(page->topPage()->findChild<ZelkAppBar*>()->titleLabel()->text(), "TIMELINE");
  // The beat has no start time, and its clip is stored at 0.
  EXPECT_EQ(clipStart(), "0.0");
  QWidget* lanes = timeline->trackArea()->viewport();
  // Index 1 because the added beat sorts first; the assertion below confirms that this clip
  // belongs to b1.
  const QPoint from = timeline->trackArea()->clipRect(timeline->clips()[1].id).center();
  ASSERT_EQ(timeline->clips()[1].sourceId, QStringLiteral("b1"));
  QTest::mousePress(lanes, Qt::LeftButton, {}, from);
  // The drag of 160 pixels moves the start from 0.0 to 2.0, so a second is 80 pixels wide here. A
  // change of that scale breaks the expected value.
  QTest::mouseMove(lanes, from + QPoint(160, 0));
  QTest::mouseRelease(lanes, Qt::LeftButton, {}, from + QPoint(160, 0));
  ASSERT_TRUE(waitUntil([&] { return clipStart() == "2.0"; }));

  // Back to the scene, then to the workspace.
  page->topPage()->findChild<QToolButton*>(QStringLiteral("app-bar-back"))->click();
  ASSERT_TRUE(waitUntil([&] { return page->depth() == 1; }));
  find<QToolButton>(QStringLiteral("app-bar-back"))->click();
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/studio/")); }));
  drainEvents();
  // Undo must be available to the session even though the page that made the move has been left.
  ASSERT_TRUE(session->mutationRuntime().canUndo());
  activate();
  QTest::keyClick(&screenWindow->window, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return clipStart() == "0.0"; }));

  // Leaves the workspace route before the project closes, so that its screens are not on display
  // while the session goes away.
  appRouter->go(QStringLiteral("/projects"));
  drainEvents();
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session = open(projectId());
  appRouter->go(QStringLiteral("/studio/") + projectId());
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/studio/")); }));
  drainEvents();
  activate();
  // The reopened session has run no command itself, so the redo can only come from the stored
  // history.
  QTest::keyClick(&screenWindow->window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return clipStart() == "2.0"; }));

  // The timeline screen is created anew here, so the start it shows has to be loaded from the
  // database, not remembered from the drag.
  appRouter->push(sceneLocation(QStringLiteral("sc1"), QStringLiteral("Pelabuhan")));
  timeline = openTimeline();
  ASSERT_NE(timeline, nullptr);
  const auto moved = std::find_if(timeline->clips().begin(), timeline->clips().end(),
                                  [](const TimelineClipModel& clip) { return clip.sourceId == QStringLiteral("b1"); });
  ASSERT_NE(moved, timeline->clips().end());
  EXPECT_EQ(moved->startSeconds, 2.0);
}

// On the timeline page itself, outside the desktop shell: the undo and redo
// keys take the move back and make it again, the page showing each, and
// Escape then Alt+Left lead back through the scene to the workspace.
TEST_F(SceneTimelineJourneyTest, TheTimelinePageTakesTheUndoKeysAndLeavesByTheKeyboard) {
  asset(QStringLiteral("novel-1"), QStringLiteral("Lintang Senja"), QStringLiteral("story"));
  for (const QString& statement :
       {QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', 'Lintang Senja')")
            .arg(projectId()),
        QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number) VALUES ('ch1', 'novel-1', "
                       "'Bab Satu', 1)"),
        QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, "
                       "updated_at) VALUES ('sc1', 'novel-1', 'ch1', 'Pelabuhan', 1, 0, 0)"),
        QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) VALUES ('b1', 'sc1', "
                       "'action', 'Kapal merapat', 1)")}) {
    session->database().execute(statement, {});
  }
  startApp(QStringLiteral("/studio/") + projectId());
  // Pushed on top of the workspace instead of replacing it, which gives the last key of this test
  // a route to go back to.
  appRouter->push(sceneLocation(QStringLiteral("sc1"), QStringLiteral("Pelabuhan")));
  auto* page = find<ScenePage>();
  ASSERT_NE(page, nullptr);
  TimelineWorkspaceScreen* timeline = openTimeline();
  ASSERT_NE(timeline, nullptr);
  // This iterator is used only to find where to press. After the move the clip list may be
  // replaced, so later checks search it again.
  const auto clip = std::find_if(timeline->clips().begin(), timeline->clips().end(),
                                 [](const TimelineClipModel& each) { return each.sourceId == QStringLiteral("b1"); });
  ASSERT_NE(clip, timeline->clips().end());
  QWidget* lanes = timeline->trackArea()->viewport();
  // Kept as text, so the undo check needs no fixed number.
  const QString before = clipStart();
  const QPoint from = timeline->trackArea()->clipRect(clip->id).center();
  QTest::mousePress(lanes, Qt::LeftButton, {}, from);
  QTest::mouseMove(lanes, from + QPoint(160, 0));
  QTest::mouseRelease(lanes, Qt::LeftButton, {}, from + QPoint(160, 0));
  ASSERT_TRUE(waitUntil([&] { return clipStart() != before; }));
  const QString moved = clipStart();

  // What the page shows follows the stored start through undo and redo.
  const auto shownStart = [&] {
    for (const TimelineClipModel& each : timeline->clips()) {
      // One decimal matches the way SQLite prints these starts, such as 2.0, so the two texts can
      // be compared directly.
      if (each.sourceId == QStringLiteral("b1")) return QString::number(each.startSeconds, 'f', 1);
    }
    // Cannot equal a stored start, so a missing clip fails the comparison.
    return QStringLiteral("none");
  };
  // Checked without waiting: once the new start is stored, the page must already show it.
  EXPECT_EQ(shownStart(), moved);
  activate();
  QTest::keyClick(lanes, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return clipStart() == before; }));
  // The database and the page may change at different moments, so each gets its own wait.
  EXPECT_TRUE(waitUntil([&] { return shownStart() == before; })) << shownStart().toStdString();
  QTest::keyClick(lanes, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return clipStart() == moved; }));
  EXPECT_TRUE(waitUntil([&] { return shownStart() == moved; })) << shownStart().toStdString();

  QTest::keyClick(lanes, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return page->depth() == 1; }));
  // After Escape the top page is the scene, and the key goes there because the lanes went with the
  // timeline page.
  QTest::keyClick(page->topPage(), Qt::Key_Left, Qt::AltModifier);
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/studio/")); }));
}

// With no id and no title in the route, the id stays empty and the title falls back to the word
// Scene, which gives "Scene — Scene".
TEST_F(SceneTimelineJourneyTest, TheSceneRouteWithoutQueryShowsAnUntitledScene) {
  startApp(QStringLiteral("/scene"));
  auto* scene = find<SceneWorkspaceScreen>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->sceneId(), "");
  EXPECT_EQ(find<ScenePage>()->findChild<ZelkAppBar*>()->titleLabel()->text(), "SCENE");
  EXPECT_EQ(find<QLabel>(QStringLiteral("scene-title"))->text(), "Scene — Scene");
  EXPECT_EQ(find<QLabel>(QStringLiteral("scene-duration"))->text(), "Duration not set");
}

}  // namespace
}  // namespace zelk::testing
