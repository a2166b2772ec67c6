// Where the keyboard goes in the desktop workspace: a scene clicked in the
// chapter tree takes the next keys into its draft, at its end, and Enter in a one-action dialog ("Create Asset",
// "Create Novel") is that action.
#include "features/story/presentation/story_workspace_screen.h"
#include "features/workspace/presentation/create_novel_dialog.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk::testing {
namespace {

class WriterKeysJourneyTest : public ExplorerTest {
 protected:
  ProjectPackage novelWithTwoScenes() {
    const ProjectPackage package = createPackage();
    addAsset(package, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Ember"));
    write(package,
          QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', 'Ember');"
                         "INSERT INTO story_chapters (id, story_id, title, chapter_number) VALUES ('ch1', 'novel-1', "
                         "'Chapter 1', 1);"
                         "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, "
                         "updated_at) VALUES ('sc1', 'novel-1', 'ch1', 'Harbour', 1, 0, 0), ('sc2', 'novel-1', "
                         "'ch1', 'Market', 2, 0, 0);"
                         "INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) VALUES ('sc1_draft', "
                         "'sc1', 'draft', 'Fog.', 0), ('sc2_draft', 'sc2', 'draft', 'Noise.', 0);")
              .arg(package.projectId()));
    return package;
  }
  StoryWorkspaceScreen* openStory() {
    QWidget* row = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (row = find(QStringLiteral("explorer-row-novel-1"))) != nullptr && row->isVisible(); }));
    if (row == nullptr) return nullptr;
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    StoryWorkspaceScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      screen = window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1"));
      return screen != nullptr && screen->isVisible();
    }));
    return screen;
  }
  // A real click on the tree's line, as the mouse makes it.
  void clickLine(StoryWorkspaceScreen* screen, const QString& text) {
    auto* tree = screen->findChild<QTreeWidget*>(QStringLiteral("story-chapter-tree"));
    QTreeWidgetItem* line = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == text) line = *it;
      }
      return line != nullptr;
    }));
    tree->scrollToItem(line);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(line).center());
    drainEvents();
  }
  // Keys typed as the keyboard types them: into whatever holds the focus.
  static void type(const QString& text) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, text);
  }
  static QString draftOf(const ProjectPackage& package, const char* sceneId) {
    return sqliteShell(package.databaseFile(),
                       QStringLiteral("SELECT content FROM scene_beats WHERE beat_type = 'draft' AND scene_id = '%1';")
                           .arg(QLatin1String(sceneId)))
        .trimmed();
  }
};

TEST_F(WriterKeysJourneyTest, AClickedSceneTakesTheTypingAtTheEndOfItsDraft) {
  const ProjectPackage package = novelWithTwoScenes();
  restart();
  open(package.projectId());
  showDesktop();
  StoryWorkspaceScreen* screen = openStory();
  ASSERT_NE(screen, nullptr);

  clickLine(screen, QStringLiteral("Market"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId() == QStringLiteral("sc2"); }));
  type(QStringLiteral(" Gulls."));
  ASSERT_TRUE(waitUntil([&] { return draftOf(package, "sc2") == QStringLiteral("Noise. Gulls."); }))
      << draftOf(package, "sc2").toStdString();

  // Back in a scene after another, the caret is at the end again.
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
  clickLine(screen, QStringLiteral("Harbour"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId() == QStringLiteral("sc1"); }));
  type(QStringLiteral(" Rain."));
  ASSERT_TRUE(waitUntil([&] { return draftOf(package, "sc1") == QStringLiteral("Fog. Rain."); }));
  clickLine(screen, QStringLiteral("Market"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId() == QStringLiteral("sc2"); }));
  type(QStringLiteral(" Dawn."));
  ASSERT_TRUE(waitUntil([&] { return draftOf(package, "sc2") == QStringLiteral("Noise. Gulls. Dawn."); }))
      << draftOf(package, "sc2").toStdString();
  EXPECT_EQ(sqliteShell(package.databaseFile(), "SELECT COUNT(*) FROM story_chapters;").trimmed(), "1");
}

TEST_F(WriterKeysJourneyTest, EnterInAOneActionDialogIsItsAction) {
  const ProjectPackage package = createPackage();
  restart();
  open(package.projectId());
  showDesktop();

  find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
  drainEvents();
  QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
  ASSERT_NE(form, nullptr);
  auto* name = form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"));
  QTest::keyClicks(name, QStringLiteral("Mara Quell"));
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] {
    return sqliteShell(package.databaseFile(), "SELECT name FROM assets WHERE type = 'character';").trimmed() ==
           QStringLiteral("Mara Quell");
  }));

  CreateNovelDialog novel(window.get());
  novel.open();
  QTest::keyClicks(novel.field(), QStringLiteral("Ember"));
  QTest::keyClick(novel.field(), Qt::Key_Return);
  EXPECT_EQ(novel.result(), QDialog::Accepted);
  EXPECT_EQ(novel.title(), QStringLiteral("Ember"));
}

}  // namespace
}  // namespace zelk::testing
