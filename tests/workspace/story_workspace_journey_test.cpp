// A writer's way through the desktop workspace: select a novel in the
// explorer, add a chapter and a scene through the title dialogs, type, close
// and reopen the project and find the draft; then start again over a journal
// entry a killed process left and restore it from the recovery panel.
#include "core/persistence/durable_draft_journal.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk::testing {
namespace {

class StoryJourneyTest : public ExplorerTest {
 protected:
  StoryWorkspaceScreen* openStory() {
    QWidget* row = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      row = find(QStringLiteral("explorer-row-novel-1"));
      return row != nullptr && row->isVisible();
    }));
    if (row == nullptr) return nullptr;
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    StoryWorkspaceScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      screen = window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1"));
      return screen != nullptr && screen->isVisible();
    }));
    return screen;
  }
  bool clickLine(StoryWorkspaceScreen* screen, const QString& text) {
    auto* tree = screen->findChild<QTreeWidget*>(QStringLiteral("story-chapter-tree"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if ((*it)->text(0) == text) {
        Q_EMIT tree->itemClicked(*it, 0);
        return true;
      }
    }
    return false;
  }
  void createThroughDialog(StoryWorkspaceScreen* screen, const QString& line) {
    ASSERT_TRUE(waitUntil([&] { return clickLine(screen, line); })) << line.toStdString();
    StoryStructureTitleDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      return (dialog = screen->findChild<StoryStructureTitleDialog*>(QStringLiteral("_StructureTitleDialog"))) !=
             nullptr;
    }));
    dialog->accept();
    drainEvents();
  }
  QString draftOf(const ProjectPackage& package) {
    return sqliteShell(package.databaseFile(),
                       QStringLiteral("SELECT content FROM scene_beats WHERE beat_type = 'draft';"))
        .trimmed();
  }
};

TEST_F(StoryJourneyTest, WritesASceneThatSurvivesAReopenAndRestoresALeftJournalEntry) {
  const ProjectPackage package = createPackage();
  const QString projectId = package.projectId();
  addAsset(package, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Lintang Senja"));
  write(package, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', "
                                "'Lintang Senja');")
                     .arg(projectId));
  restart();
  open(projectId);
  showDesktop();

  StoryWorkspaceScreen* screen = openStory();
  ASSERT_NE(screen, nullptr);
  createThroughDialog(screen, QStringLiteral("+ Add Chapter"));
  createThroughDialog(screen, QStringLiteral("+ Add Scene"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId().has_value(); }));
  const QString sceneId = *screen->selectedSceneId();
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  QTest::keyClicks(editor, QStringLiteral("Angin dari utara"));
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == QStringLiteral("Angin dari utara"); }));

  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  restart();
  open(projectId);
  showDesktop();
  screen = openStory();
  ASSERT_NE(screen, nullptr);
  editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == QStringLiteral("Angin dari utara"); }));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("word_count_label"))->text(), QStringLiteral("3 kata"));

  // A process killed after staging leaves its entry in the journal.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  window.reset();
  drainEvents();
  {
    DurableDraftJournal journal(package.recoveryDirectory() + QStringLiteral("/draft-journal"));
    blockingWait(journal.stage(sceneId, QStringLiteral("Angin dari utara membawa garam")));
  }
  restart();
  open(projectId);
  showDesktop();
  screen = openStory();
  ASSERT_NE(screen, nullptr);
  QPushButton* restore = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QPushButton* button : screen->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("Pulihkan Draft") && button->isVisible()) restore = button;
    }
    return restore != nullptr;
  }));
  restore->click();
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == QStringLiteral("Angin dari utara membawa garam"); }));
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().empty(); }));
}

}  // namespace
}  // namespace zelk::testing
