// Where the keyboard goes in the desktop workspace: a scene clicked in the
// chapter tree takes the next keys into its draft, at its end, and Enter in a one-action dialog ("Create Asset",
// "Create Novel") is that action. A novel just made opens on its manuscript,
// whichever novel section was shown before.
#include "features/story/presentation/story_workspace_screen.h"
#include "features/workspace/presentation/create_novel_dialog.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk::testing {
namespace {

// Fixture for tests that type into whatever has the focus and then read the draft back from the
// database file. A key that went to the wrong widget therefore shows up as a missing or misplaced
// text.
class WriterKeysJourneyTest : public ExplorerTest {
 protected:
  // Writes one novel with a chapter and two scenes into the project before it is opened. Each
  // scene has a draft of its own with different text, so typing that lands in the wrong scene can
  // be told apart.
  ProjectPackage novelWithTwoScenes() {
    const ProjectPackage package = createPackage();
    // The asset and the stories row share the id novel-1, which also names the explorer row and
    // the screen that openStory() looks for.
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
    // The expectation above does not stop the function, so a row that never came is caught here
    // before it is used. Callers check the result for null.
    if (row == nullptr) return nullptr;
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    StoryWorkspaceScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      screen = window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1"));
      return screen != nullptr && screen->isVisible();
    }));
    return screen;
  }
  // The project opened anew on the desktop, its novel shown.
  StoryWorkspaceScreen* openedOnTheDesktop(const ProjectPackage& package) {
    // The project is opened after the rows were written, and the novel is clicked once the desktop
    // layout is up, since its explorer row is looked for there.
    restart();
    open(package.projectId());
    showDesktop();
    return openStory();
  }
  // A real click on the tree's line, as the mouse makes it.
  void clickLine(StoryWorkspaceScreen* screen, const QString& text) {
    auto* tree = screen->findChild<QTreeWidget*>(QStringLiteral("story-chapter-tree"));
    QTreeWidgetItem* line = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Compares the whole text of the first column and keeps the last match, so the lines
        // clicked by a test need distinct texts.
        if ((*it)->text(0) == text) line = *it;
      }
      return line != nullptr;
    }));
    // Scrolls first, because an item outside the view has no usable rectangle. The rectangle is in
    // viewport coordinates, which is why the click goes to the viewport and not to the tree.
    tree->scrollToItem(line);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(line).center());
    drainEvents();
  }
  // Keys typed as the keyboard types them: into whatever holds the focus.
  static void type(const QString& text) {
    // Null while no window of the application is active. Tests that had a dialog open activate the
    // main window again before they type.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, text);
  }
  // Reads the stored draft by scene id and gives an empty string when there is none. Trimming cuts
  // blanks at both ends, so a typed leading blank shows just when it follows other text.
  static QString draftOf(const ProjectPackage& package, const char* sceneId) {
    return sqliteShell(package.databaseFile(),
                       QStringLiteral("SELECT content FROM scene_beats WHERE beat_type = 'draft' AND scene_id = '%1';")
                           .arg(QLatin1String(sceneId)))
        .trimmed();
  }
};

TEST_F(WriterKeysJourneyTest, AClickedSceneTakesTheTypingAtTheEndOfItsDraft) {
  const ProjectPackage package = novelWithTwoScenes();
  StoryWorkspaceScreen* screen = openedOnTheDesktop(package);
  ASSERT_NE(screen, nullptr);

  clickLine(screen, QStringLiteral("Market"));
  // The selection is waited for before typing, or the keys could still go into the scene shown
  // before.
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId() == QStringLiteral("sc2"); }));
  type(QStringLiteral(" Gulls."));
  // The draft is saved some time after the keys, so the file is polled. "Noise." followed by "
  // Gulls." is the result of a caret at the end.
  ASSERT_TRUE(waitUntil([&] { return draftOf(package, "sc2") == QStringLiteral("Noise. Gulls."); }))
      << draftOf(package, "sc2").toStdString();

  // Back in a scene after another, the caret is at the end again.
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  // Puts the caret at the start of Market's draft before leaving it. Were that place remembered, "
  // Dawn." would later land before "Noise." and not at the end.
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
  // The clicks on the tree must not have added a chapter by accident.
  EXPECT_EQ(sqliteShell(package.databaseFile(), "SELECT COUNT(*) FROM story_chapters;").trimmed(), "1");
}

// A scene just added is the one written in: the keys typed after its title
// prompt land in its draft, not in the chapter tree.
TEST_F(WriterKeysJourneyTest, AnAddedSceneTakesTheTypingThatFollows) {
  const ProjectPackage package = novelWithTwoScenes();
  StoryWorkspaceScreen* screen = openedOnTheDesktop(package);
  ASSERT_NE(screen, nullptr);
  // The first scene is selected without a click, which gives a known start: the added scene has to
  // take over from sc1.
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId() == QStringLiteral("sc1"); }));

  clickLine(screen, QStringLiteral("+ Add Scene"));
  QDialog* prompt = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (prompt = screen->findChild<QDialog*>(QStringLiteral("_StructureTitleDialog"))) != nullptr &&
           prompt->isVisible();
  }));
  // Accepts the prompt with the title it offers, by Return in its field and without a button.
  QTest::keyClick(prompt->findChild<QLineEdit*>(), Qt::Key_Return);
  // The new scene has a generated id, so it is recognised by being neither of the two known ones.
  // The check for a value comes first because the selection may be empty in between.
  ASSERT_TRUE(waitUntil([&] {
    return screen->selectedSceneId().has_value() && *screen->selectedSceneId() != QLatin1String("sc1") &&
           *screen->selectedSceneId() != QLatin1String("sc2");
  }));
  // Keeps the bytes alive in a variable, since draftOf() takes a plain character pointer.
  const QByteArray added = screen->selectedSceneId()->toUtf8();
  // The prompt was a window of its own; the keys go to the main one again.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  type(QStringLiteral("Gulls."));
  ASSERT_TRUE(waitUntil([&] { return draftOf(package, added.constData()) == QStringLiteral("Gulls."); }))
      << draftOf(package, added.constData()).toStdString();
  // The scene selected before the new one must not have received any of the keys.
  EXPECT_EQ(draftOf(package, "sc1"), QStringLiteral("Fog."));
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
  // No button is pressed: the asset in the database can come just from Return in the name field.
  // The type was left as the form offers it, which here is character.
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] {
    return sqliteShell(package.databaseFile(), "SELECT name FROM assets WHERE type = 'character';").trimmed() ==
           QStringLiteral("Mara Quell");
  }));

  // Lives on the stack with the window as parent. It goes out of scope before the window does and
  // so takes itself off the parent's list in time.
  CreateNovelDialog novel(window.get());
  // open() returns at once, where exec() would block and leave no chance to send keys.
  novel.open();
  QTest::keyClicks(novel.field(), QStringLiteral("Ember"));
  QTest::keyClick(novel.field(), Qt::Key_Return);
  // Read right after the key, without a wait, so Return has to accept the dialog directly.
  EXPECT_EQ(novel.result(), QDialog::Accepted);
  EXPECT_EQ(novel.title(), QStringLiteral("Ember"));
}

TEST_F(WriterKeysJourneyTest, ANewNovelOpensOnItsManuscriptFromEitherCreatePath) {
  const ProjectPackage package = createPackage();
  restart();
  open(package.projectId());
  showDesktop();
  // Finds the screen through the id stored under the title, since that id is generated. Until the
  // asset exists the id is empty and the search goes on; after a timeout the result is null. The
  // title is put into the SQL as it is, so it must hold no quote.
  const auto storyShown = [&](const QString& title) -> StoryWorkspaceScreen* {
    StoryWorkspaceScreen* screen = nullptr;
    const bool shown = waitUntil([&] {
      const QString id =
          sqliteShell(package.databaseFile(),
                      QStringLiteral("SELECT id FROM assets WHERE type = 'story' AND name = '%1';").arg(title))
              .trimmed();
      screen = id.isEmpty() ? nullptr : window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-") + id);
      return screen != nullptr && screen->isVisible();
    });
    return shown ? screen : nullptr;
  };
  // The dialog was a window of its own; the keys go to the main one again.
  const auto backToTheWindow = [&] {
    window->activateWindow();
    // A failure here ends the lambda and not the test, which would then fail on the missing focus
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  };
  // An empty string stands for a novel workspace that has no section yet.
  const auto novelSection = [&] {
    return container->read(workspaceSectionProvider).sectionOf(WorkspaceKind::novel).value_or(QString());
  };

  // The explorer's "Novel Workspace" shows Planning, whose overview offers "Create Novel".
  QWidget* board = find(QStringLiteral("explorer-item-novel-workspace"));
  ASSERT_NE(board, nullptr);
  QTest::mouseClick(board, Qt::LeftButton, {}, board->rect().center());
  // Planning has to be the active section first, or opening on the manuscript later would prove
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return novelSection() == QLatin1String("Planning"); })) << novelSection().toStdString();
  QWidget* create = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    create = find(QStringLiteral("project-overview-create-novel"));
    return create != nullptr && create->isVisible();
  }));
  QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
  CreateNovelDialog* form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = dialog<CreateNovelDialog>(QStringLiteral("create-novel-dialog"))) != nullptr; }));
  QTest::keyClicks(form->field(), QStringLiteral("Ember"));
  QTest::keyClick(form->field(), Qt::Key_Return);
  StoryWorkspaceScreen* screen = storyShown(QStringLiteral("Ember"));
  ASSERT_NE(screen, nullptr);
  // Checked on both sides: the screen shows the manuscript, and the section kept in the provider
  // has moved there from Planning.
  EXPECT_EQ(screen->section(), QStringLiteral("Manuscript"));
  EXPECT_EQ(novelSection(), QStringLiteral("Manuscript"));
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  ASSERT_TRUE(editor != nullptr && waitUntil([&] { return editor->isVisible(); }));
  // Its first scene is selected and takes the writer's keys at once.
  backToTheWindow();
  // An editor has the focus just while its window is active, so the window is activated before
  // this wait. No click is made, as the new novel has to offer its first scene by itself.
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId().has_value() && editor->hasFocus(); }));
  type(QStringLiteral("Fog."));
  const QString first = *screen->selectedSceneId();
  ASSERT_TRUE(waitUntil([&] { return draftOf(package, first.toUtf8().constData()) == QStringLiteral("Fog."); }));

  // Back on Planning, a novel made with the explorer's "+" opens on its manuscript too.
  container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Planning"));
  drainEvents();
  find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
  drainEvents();
  QDialog* asset = dialog(QStringLiteral("create-asset-dialog"));
  ASSERT_NE(asset, nullptr);
  // This name hides the fixture's type() from here on, so the keys below are sent to the field
  // directly.
  auto* type = asset->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
  // findText() gives -1 for an unknown entry, which would leave the box without a choice, so the
  // entry has to be named exactly as shown.
  type->setCurrentIndex(type->findText(QStringLiteral("Story")));
  auto* name = asset->findChild<QLineEdit*>(QStringLiteral("create-asset-name"));
  QTest::keyClicks(name, QStringLiteral("Ash"));
  QTest::keyClick(name, Qt::Key_Return);
  // Looks for the screen of the second novel by its own id, so the one still open for "Ember"
  // cannot be taken for it.
  screen = storyShown(QStringLiteral("Ash"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->section(), QStringLiteral("Manuscript"));
}

}  // namespace
}  // namespace zelk::testing
