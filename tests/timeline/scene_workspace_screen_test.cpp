// The scene workspace over a real project session: what it shows of a
// scene, its beat actions, and Open Timeline with its move commands.
#include "features/scene_assets/presentation/scene_asset_panel.h"
#include "features/story/presentation/scene_workspace_screen.h"
#include "features/story/presentation/timeline_workspace_screen.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "workspace/inspector_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// Builds the scene workspace directly in a plain window, without router or shell, and compares
// what it shows with seeded rows. The screen's two callbacks are replaced: one counts requests to
// open assets, the other collects the pages the screen wants to push. Tests call seed() before
// build(), act through the buttons, dialog and drags, then read labels, beats() or the database.
// Work started by a click can finish later, so tests that depend on its result wait for it. Beat
// edits go straight to the tables, while clip moves pass through the command history.
class SceneWorkspaceTest : public InspectorProjectTest {
 protected:
  // The gaps are deliberate: the draft has neither start nor duration, b3 has no duration, b2
  // starts at zero, ilse has no mode, the context names neither weather nor lighting, and blade
  // has a type that no asset group shows.
  void seed() {
    run(QStringLiteral(
        "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
        "VALUES ('sc1', 's1', 'ch1', 'Pelabuhan', 1, 0, 0);"
        "INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order, start_second, duration_seconds) VALUES "
        "('sc1_draft', 'sc1', 'draft', 'Seluruh draf adegan', 0, NULL, NULL),"
        "('b1', 'sc1', 'action', 'Kapal merapat', 1, 3.5, 2.5),"
        "('b2', 'sc1', 'dialogue', 'Ilse memanggil', 2, 0, 1),"
        "('b3', 'sc1', 'action', 'Hujan', 3, 125, NULL);"
        "INSERT INTO scene_characters (id, scene_id, character_id, mode_id, role, sort_order) VALUES "
        "('x1', 'sc1', 'ilse', NULL, 'lead', 0), ('x2', 'sc1', 'oren', 'storm', 'guard', 1);"
        "INSERT INTO scene_environment_contexts (scene_id, environment_id, zone_id) VALUES ('sc1', 'harbour', 'pier');"
        "INSERT INTO scene_asset_instances (id, scene_id, asset_id, asset_type) VALUES "
        "('i1', 'sc1', 'ilse', 'character'), ('i2', 'sc1', 'cart', 'vehicle'), ('i3', 'sc1', 'blade', 'weapon');"));
  }
  // Cuts at every semicolon, so no seeded text may contain one.
  void run(const QString& statements) {
    for (const QString& statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      session->database().execute(statement, {});
    }
  }
  // Seed first, as the screen is built against the current rows. A project need not be open, which
  // the first test relies on.
  SceneWorkspaceScreen* build(const QString& sceneId = QStringLiteral("sc1")) {
    window = std::make_unique<QWidget>();
    window->resize(900, 1400);
    screen = new SceneWorkspaceScreen(*container, sceneId, QStringLiteral("Pelabuhan"),
                                      {[this] { ++assetOpenings; },
                                       [this](const QString& title, QWidget* page) {
                                         // The page is kept with its title and handed to the test
                                         // window, which then owns it.
                                         pages.emplace_back(title, page);
                                         page->setParent(window.get());
                                       }},
                                      window.get());
    screen->resize(window->size());
    window->show();
    drainEvents();
    return screen;
  }
  // Expects the section to exist; only its lines may be missing.
  QStringList lines(const char* section) {
    QStringList out;
    for (QLabel* label : screen->findChild<QWidget*>(QString::fromLatin1(section))->findChildren<QLabel*>(
             QStringLiteral("scene-line"))) {
      out << label->text();
    }
    return out;
  }
  // The fallback text keeps a missing label from being mistaken for an empty one. Hidden labels
  // are found as well.
  QString label(const char* name) {
    QLabel* found = screen->findChild<QLabel*>(QString::fromLatin1(name));
    return found != nullptr ? found->text() : QStringLiteral("<none>");
  }
  // The order is that of the child widgets, which the tests compare with the order of the beats.
  QStringList beatTexts(const char* name) {
    QStringList out;
    for (QLabel* found : screen->findChildren<QLabel*>(QString::fromLatin1(name))) out << found->text();
    return out;
  }
  // Accepts the dialog whatever the content, so it also serves cases where nothing may be added.
  void addBeatThroughDialog(const QString& content) {
    screen->findChild<QPushButton*>(QStringLiteral("scene-add-beat"))->click();
    auto* dialog = openDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Beat");
    dialog->findChild<QLineEdit*>(QStringLiteral("add-beat-content"))->setText(content);
    dialog->findChild<QPushButton*>(QStringLiteral("dialog-accept"))->click();
    drainEvents();
  }
  // Draining events may not be enough for the page to arrive, so callers that expect one wait on
  // pages.
  void openTimeline() {
    screen->findChild<QAbstractButton*>(QStringLiteral("scene-open-timeline"))->click();
    drainEvents();
  }

  std::unique_ptr<QWidget> window;
  SceneWorkspaceScreen* screen = nullptr;
  // QPointer turns null if a page is destroyed, so an entry never dangles.
  std::vector<std::pair<QString, QPointer<QWidget>>> pages;
  int assetOpenings = 0;
};

TEST_F(SceneWorkspaceTest, WithoutAProjectEverySectionIsEmptyAndNothingCanBeChanged) {
  // The session the base fixture opened has to be closed first, otherwise the screen would find a
  // project.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  build();
  EXPECT_EQ(label("scene-title"), "Scene — Pelabuhan");
  EXPECT_EQ(label("scene-duration"), "Duration not set");
  EXPECT_EQ(lines("scene-environment"),
            (QStringList{"Environment not linked", "Zone not linked", "Weather not linked", "Lighting not linked"}));
  EXPECT_EQ(lines("scene-characters"), QStringList{"No scene characters yet"});
  EXPECT_EQ(lines("scene-continuity"), QStringList{"No continuity changes yet"});
  EXPECT_EQ(label("scene-no-beats"), "No beats yet");
  // One placeholder for each of the five asset groups.
  EXPECT_EQ(screen->findChildren<QLabel*>(QStringLiteral("scene-asset-none")).size(), 5);
  openTimeline();
  EXPECT_TRUE(pages.empty());
  // The dialog still opens and can be accepted, but without a project no beat appears.
  addBeatThroughDialog(QStringLiteral("Kapal merapat"));
  EXPECT_EQ(label("scene-no-beats"), "No beats yet");
}

TEST_F(SceneWorkspaceTest, ShowsTheScenesBeatsWithoutItsDraftAndItsCastEnvironmentAndAssets) {
  seed();
  build();
  // Sum of the known durations: 2.5 for b1 plus 1 for b2. The missing one of b3 adds nothing, and
  // start times play no part.
  EXPECT_EQ(label("scene-duration"), "3.5 sec of beats");
  EXPECT_EQ(lines("scene-environment"), (QStringList{"harbour", "pier", "Weather not linked", "Lighting not linked"}));
  // A character without a mode is shown in Base Mode.
  EXPECT_EQ(lines("scene-characters"), (QStringList{"ilse — Base Mode (lead)", "oren — storm (guard)"}));
  EXPECT_EQ(beatTexts("beat-content"), (QStringList{"Kapal merapat", "Ilse memanggil", "Hujan"}));
  // The whole part is padded to two digits and is not split into minutes: 3.5 becomes 03.5, and
  // 125 stays 125.0.
  EXPECT_EQ(beatTexts("beat-start"), (QStringList{"03.5", "00.0", "125.0"}));
  EXPECT_EQ(beatTexts("beat-subtitle"),
            (QStringList{"ACTION  ·  2.5 sec", "DIALOGUE  ·  1.0 sec", "ACTION  ·  — sec"}));
  QStringList groups;
  for (QWidget* group : screen->findChildren<QWidget*>(QStringLiteral("scene-asset-group"))) {
    QStringList chips;
    for (QWidget* chip : group->findChildren<QWidget*>(QStringLiteral("scene-asset-chip"))) chips << chip->accessibleName();
    groups << group->accessibleName() + QLatin1Char(':') + chips.join(QLatin1Char(','));
  }
  // Characters come from the asset instances, not the cast, so oren is absent. The harbour comes
  // from the environment context, as it has no instance row, and blade falls into no group.
  EXPECT_EQ(groups, (QStringList{"Characters:ilse", "Creatures:", "Vehicles:cart", "Props:", "Environment:harbour"}));
  screen->findChild<QAbstractButton*>(QStringLiteral("scene-assets-add"))->click();
  EXPECT_EQ(assetOpenings, 1);
  // An unset start differs from a start of zero, which reads 00.0.
  EXPECT_EQ(SceneBeatEditor::startText(std::nullopt), "--");
}

TEST_F(SceneWorkspaceTest, AddsTrimmedBeatsDeletesAndReordersThemStraightInTheDatabase) {
  seed();
  build();
  // Blank content is trimmed to nothing and adds no row: the 4 are the draft and the three beats.
  addBeatThroughDialog(QStringLiteral("   "));
  EXPECT_EQ(count(QStringLiteral("scene_beats")), "4");
  addBeatThroughDialog(QStringLiteral("  Angin berbalik  "));
  // The new id is generated, so the row is found by leaving out the seeded ones. The dash stands
  // for a NULL start.
  EXPECT_EQ(query(*package, QStringLiteral("SELECT content || '|' || beat_type || '|' || "
                                           "COALESCE(start_second, '-') FROM scene_beats WHERE id NOT IN "
                                           "('sc1_draft', 'b1', 'b2', 'b3');")),
            "Angin berbalik|action|-");
  // Also four, but counted differently: beats() leaves the draft out and includes the new beat.
  ASSERT_TRUE(waitUntil([&] { return screen->beats().size() == 4; }));
  // New beats take sort order 0: first after the draft.
  EXPECT_EQ(screen->beats().front().content, "Angin berbalik");

  // The button's name ends in the beat's id. Removing the new beat brings back the three seeded
  // ones for the drag.
  screen->findChild<QAbstractButton*>(QStringLiteral("beat-delete-") + screen->beats().front().id)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->beats().size() == 3; }));

  // The first card dragged below the last.
  QWidget* first = screen->findChild<QWidget*>(QStringLiteral("beat-card-b1"));
  QWidget* last = screen->findChild<QWidget*>(QStringLiteral("beat-card-b3"));
  ASSERT_TRUE(first != nullptr && last != nullptr);
  // All the mouse events go to the first card, so the drop point is converted to its coordinates.
  // It lies 4 pixels under the last card's bottom edge, past every card.
  const QPoint target = first->mapFromGlobal(last->mapToGlobal(last->rect().bottomLeft())) + QPoint(10, 4);
  QTest::mousePress(first, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(first, target);
  QTest::mouseRelease(first, Qt::LeftButton, {}, target);
  drainEvents();
  // The order becomes b2, b3, b1, numbered from 0 without gaps. Sorting by id only fixes the order
  // of the text, and the draft is left out.
  EXPECT_EQ(query(*package, QStringLiteral("SELECT GROUP_CONCAT(id || ':' || sort_order, ',') FROM "
                                           "(SELECT * FROM scene_beats WHERE beat_type <> 'draft' ORDER BY id);")),
            "b1:2,b2:0,b3:1");
  ASSERT_TRUE(waitUntil([&] { return !screen->beats().empty() && screen->beats().front().id == "b2"; }));
  // Adding, deleting and reordering beats leaves no history entry, so undo does not cover them.
  EXPECT_EQ(count(QStringLiteral("command_history_entries")), "0");
}

TEST_F(SceneWorkspaceTest, OpenTimelineCreatesTheTimelineOnceAndItsMovesAreUndoableCommands) {
  seed();
  build();
  openTimeline();
  ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
  // A second opening gives another page but reuses the stored timeline and its clips.
  openTimeline();
  ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
  EXPECT_EQ(count(QStringLiteral("timelines")), "1");
  // The draft has a clip too, though the scene's beat list hides it.
  EXPECT_EQ(count(QStringLiteral("timeline_clips")), "4");
  EXPECT_EQ(pages[0].first, "TIMELINE");
  auto* first = qobject_cast<TimelineWorkspaceScreen*>(pages[0].second.data());
  auto* second = qobject_cast<TimelineWorkspaceScreen*>(pages[1].second.data());
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_EQ(first->clips(), second->clips());
  ASSERT_EQ(first->clips().size(), 4U);
  EXPECT_EQ(first->clips()[0].clipType, "draft");

  // A clip whose track is gone shows on the action row.
  run(QStringLiteral("UPDATE timeline_clips SET track_id = 'gone' WHERE source_id = 'b2'"));
  openTimeline();
  ASSERT_TRUE(waitUntil([&] { return pages.size() == 3; }));
  auto* third = qobject_cast<TimelineWorkspaceScreen*>(pages[2].second.data());
  // Index 2 is b2, a dialogue beat, so action can only come from the fallback.
  EXPECT_EQ(third->clips()[2].trackType, "action");

  // Copied, so the clip passed on does not depend on a list that may change with the move.
  const TimelineClipModel clip = third->clips()[1];
  // The 2.0 is a shift, not a new start: 3.5 + 2.0 gives the 5.5 expected below.
  third->moveClip(clip, 2.0);
  ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("command_history_entries")) == "1"; }));
  EXPECT_EQ(query(*package, QStringLiteral("SELECT start_seconds FROM timeline_clips WHERE source_id = 'b1';")), "5.5");
  // Undone through the session's bus and not the screen, which shows that the move went into the
  // shared history.
  blockingWait(session->mutationRuntime().bus().undo());
  EXPECT_EQ(query(*package, QStringLiteral("SELECT start_seconds FROM timeline_clips WHERE source_id = 'b1';")), "3.5");
}

}  // namespace
}  // namespace zelk::testing
