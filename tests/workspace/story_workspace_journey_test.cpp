// A writer's way through the desktop workspace: select a novel in the
// explorer, add a chapter and a scene through the title dialogs, type, close
// and reopen the project and find the draft; then start again over a journal
// entry a killed process left and restore it from the recovery panel. Along
// the way: the status bar's word count, the scene's own workspace and the
// novel's cast.
#include "app/router/route_location.h"
#include "app/shell/project_exit_guard.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "features/story/presentation/story_structure_title_dialog.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/workspace/presentation/workspace_status_bar.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "support/answer_question.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"
#include "workspace/story_tree_steps.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk::testing {
namespace {

// Sets up a project with one novel and goes through the desktop as a writer does. addNovel()
// writes the rows and starts the app over them; openStory() then clicks the novel in the explorer
// and waits for its screen. draftOf() reads the stored text from the database file, past the app's
// own objects, so a test can tell what is typed from what is saved.
class StoryJourneyTest : public ExplorerTest {
 protected:
  StoryWorkspaceScreen* openStory() {
    QWidget* row = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      row = find(QStringLiteral("explorer-row-novel-1"));
      return row != nullptr && row->isVisible();
    }));
    // The failed wait above does not end the function, and the click below needs a row.
    if (row == nullptr) return nullptr;
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    StoryWorkspaceScreen* screen = nullptr;
    // The screen may exist before it is shown, so the wait asks for both. After a timeout the
    // result can be null, which the tests check.
    EXPECT_TRUE(waitUntil([&] {
      screen = window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1"));
      return screen != nullptr && screen->isVisible();
    }));
    return screen;
  }
  // The novel "novel-1", then the project opened on the desktop.
  void addNovel(const ProjectPackage& package) {
    // The asset and the story share the id "novel-1", and openStory() looks for the row and the
    // screen by names that contain it.
    addAsset(package, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Lintang Senja"));
    write(package, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', "
                                  "'Lintang Senja');")
                       .arg(package.projectId()));
    restart();
    open(package.projectId());
    showDesktop();
  }
  QString draftOf(const ProjectPackage& package) {
    // No scene is named, so a test should have one draft at most; with none the result is empty.
    // Spaces at the ends of a draft are trimmed along with the shell's line break.
    return sqliteShell(package.databaseFile(),
                       QStringLiteral("SELECT content FROM scene_beats WHERE beat_type = 'draft';"))
        .trimmed();
  }
};

// Runs the app over the same project three times: to write the scene, to find it again after a
// proper close, and to restore text that only the journal holds.
TEST_F(StoryJourneyTest, WritesASceneThatSurvivesAReopenAndRestoresALeftJournalEntry) {
  const ProjectPackage package = createPackage();
  const QString projectId = package.projectId();
  addNovel(package);

  StoryWorkspaceScreen* screen = openStory();
  ASSERT_NE(screen, nullptr);
  // The helper's own ASSERT ends only the helper, so a chapter or scene that was not made shows up
  // in the wait for a selected scene below.
  createThroughStoryDialog(screen, QStringLiteral("+ Add Chapter"));
  createThroughStoryDialog(screen, QStringLiteral("+ Add Scene"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId().has_value(); }));
  // Copied out of the screen because it is needed after that screen is gone, for the journal entry
  // in the last part.
  const QString sceneId = *screen->selectedSceneId();
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  auto* status = window->findChild<WorkspaceStatusBar*>();
  ASSERT_NE(status, nullptr);
  QTest::keyClicks(editor, QStringLiteral("Angin dari utara"));
  drainEvents();
  // The status bar counts what is typed, before the autosave's pause ends.
  EXPECT_TRUE(status->figures().contains(QStringLiteral("3 kata")))
      << status->figures().join(QLatin1Char('|')).toStdString();
  // Nothing is stored yet, so the three words counted above can only come from the editor. This
  // relies on the autosave's pause lasting longer than the steps since the typing.
  EXPECT_EQ(draftOf(package), QString());
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == QStringLiteral("Angin dari utara"); }));
  // Once the draft is stored the count must still be 3: the saved words and the typed ones are the
  // same and may not be added up.
  EXPECT_TRUE(waitUntil([&] { return status->figures().contains(QStringLiteral("3 kata")); }))
      << status->figures().join(QLatin1Char('|')).toStdString();
  // Two more words make five, counted this time on top of a draft that is already stored.
  QTest::keyClicks(editor, QStringLiteral(" dan barat"));
  EXPECT_TRUE(waitUntil([&] { return status->figures().contains(QStringLiteral("5 kata")); }))
      << status->figures().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == QStringLiteral("Angin dari utara dan barat"); }));

  auto* timeline = screen->findChild<QPushButton*>(QStringLiteral("scene-timeline-button"));
  ASSERT_TRUE(timeline != nullptr && timeline->isVisible());
  timeline->click();
  ASSERT_TRUE(waitUntil([&] { return router->currentLocation().value_or(QString()).startsWith(QStringLiteral("/scene")); }));
  const RouteLocation scene = RouteLocation::parse(*router->currentLocation());
  EXPECT_EQ(scene.queryParameter(QStringLiteral("id")).value_or(QString()), sceneId);
  // The title is the one the dialog offered, as createThroughStoryDialog accepts it without typing
  // anything.
  EXPECT_EQ(scene.queryParameter(QStringLiteral("title")).value_or(QString()), QStringLiteral("Scene 1"));
  router->go(QStringLiteral("/dashboard"));

  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  restart();
  open(projectId);
  showDesktop();
  // The old screen and editor belong to the window from before the restart, so both are looked up
  // again.
  screen = openStory();
  ASSERT_NE(screen, nullptr);
  editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == QStringLiteral("Angin dari utara dan barat"); }));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("word_count_label"))->text(), QStringLiteral("5 kata"));

  // A process killed after staging leaves its entry in the journal.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // The window and its queued events are gone before the journal is written, so the new entry is
  // first met by the next start.
  window.reset();
  drainEvents();
  {
    // The block ends the journal's life before the app starts again and opens the same directory.
    DurableDraftJournal journal(package.recoveryDirectory() + QStringLiteral("/draft-journal"));
    // Staged and never completed, as after a kill. The text is longer than the stored draft by two
    // words, so the two can be told apart after the restore.
    blockingWait(journal.stage(sceneId, QStringLiteral("Angin dari utara dan barat membawa garam")));
  }
  restart();
  open(projectId);
  showDesktop();
  screen = openStory();
  ASSERT_NE(screen, nullptr);
  QPushButton* restore = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The button is found by its caption and must be visible. The pointer keeps its value between
    // polls, and the wait ends in the first one that finds a match.
    for (QPushButton* button : screen->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("Pulihkan Draft") && button->isVisible()) restore = button;
    }
    return restore != nullptr;
  }));
  restore->click();
  // The stored draft is written over: asked first.
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-restore-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == QStringLiteral("Angin dari utara dan barat membawa garam"); }));
  // The restored entry must also leave the screen's list of pending drafts, or the panel would
  // offer it again.
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().empty(); }));
}

// Every way a project closes runs the editor's final save before the
// database goes: the window closed through the exit guard, and a switch to
// another project (as a sign-out does).
TEST_F(StoryJourneyTest, TextTypedJustBeforeTheProjectClosesIsStoredOnEveryClosePath) {
  // Both projects exist from the start, since the first half closes one by opening the other.
  const ProjectPackage package = createPackage();
  const ProjectPackage other = createPackage();
  const QString projectId = package.projectId();
  addNovel(package);
  StoryWorkspaceScreen* screen = openStory();
  ASSERT_NE(screen, nullptr);
  createThroughStoryDialog(screen, QStringLiteral("+ Add Chapter"));
  createThroughStoryDialog(screen, QStringLiteral("+ Add Scene"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId().has_value(); }));
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  QTest::keyClicks(editor, QStringLiteral("Angin"));
  // There is no pause after the typing, so the autosave has not been waited for. The draft is read
  // as soon as the switch is done, which means the closing project must have stored it by then.
  blockingWait(container->notifier(projectSessionProvider)->openProject(other.projectId()));
  EXPECT_EQ(draftOf(package), QStringLiteral("Angin"));

  open(projectId);
  showDesktop();
  screen = openStory();
  ASSERT_NE(screen, nullptr);
  editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  // The stored text has to be in the editor before more is typed, so that the new words are
  // appended to it.
  ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == QStringLiteral("Angin"); }));
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, QStringLiteral(" dari utara"));
  // The guard is created only now, so the switch in the first half had to save the text without
  // it.
  new ProjectExitGuard(*container, nullptr, window.get());
  window->close();
  // The window may stay open while the guard finishes its work. Once it is hidden the draft is
  // read without another wait, so the save has to come before the window goes.
  ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(draftOf(package), QStringLiteral("Angin dari utara"));
  // A journal opened afresh on the same directory must hold nothing, since an entry left there
  // would be offered for recovery at the next start although its text is stored.
  EXPECT_TRUE(blockingWait(DurableDraftJournal(package.recoveryDirectory() + QStringLiteral("/draft-journal"))
                               .pendingEntries())
                  .empty());
}

TEST_F(StoryJourneyTest, TheCastSectionListsTheNovelsCharactersAndOpensOne) {
  const ProjectPackage package = createPackage();
  const QString projectId = package.projectId();
  addAsset(package, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Lintang Senja"));
  addAsset(package, QStringLiteral("ilse"), QStringLiteral("character"), QStringLiteral("Ilse Varn"));
  // The character needs a row in the characters table next to its asset, under the same id, and %1
  // puts both rows into this project.
  write(package, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', "
                                "'Lintang Senja'); INSERT INTO characters (asset_id, project_id, display_name, biography) "
                                "VALUES ('ilse', '%1', 'Ilse Varn', 'Pengintai jalan garam');")
                     .arg(projectId));
  restart();
  const std::shared_ptr<ProjectSession> session = open(projectId);
  // The assignment is what links the character to the novel. It is saved through the open
  // session's database before the desktop is shown, so the cast is already there when its section
  // opens.
  NarrativeAssignmentRepository(session->database(), projectId)
      .saveAssignment(NarrativeAssignment(QStringLiteral("novel-1"), QStringLiteral("ilse"),
                                          {NarrativeRole::protagonist}, NarrativeImportance::major));
  showDesktop();
  ASSERT_NE(openStory(), nullptr);
  container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Cast"));
  QWidget* row = nullptr;
  // The row is assigned inside the condition, so the last poll leaves the visible row for the
  // click.
  ASSERT_TRUE(waitUntil([&] { return (row = find(QStringLiteral("cast-row-ilse"))) != nullptr && row->isVisible(); }));
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
  // The click must lead from the novel to the character's own workspace, and the wait asks for it
  // to be visible, not merely created.
  EXPECT_TRUE(waitUntil([&] {
    auto* character = window->findChild<CharacterWorkspaceScreen*>();
    return character != nullptr && character->isVisible();
  }));
}

}  // namespace
}  // namespace zelk::testing
