// The desktop shell over a real project: the save chip follows the mutation
// state, the keys undo, redo and save through the project's own command bus
// and session, a failed save is told to the user, and the workspace keys
// reach the tabs and the layout only in the workspace.
#include "core/async/launch.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "features/workspace/presentation/project_status_bar.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "shell/desktop_shell_fixture.h"

#include <QDir>
#include <QLabel>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::NoteCommand;
using testing::waitUntil;

// Reads the manifest from disk on each call, so a save shows here once it has been written; a
// manifest without `updatedAt` throws from `at`.
QString updatedAtOf(const ProjectPackage& package) {
  return toQString(parseJson(testing::readTextFile(package.manifestFile())).at("updatedAt").get<std::string>());
}

class DesktopShellTest : public testing::ShellFrameTest {
 protected:
  // Runs one undoable command that sets the project's note, then lets the shell catch up. The
  // command id is built from the value, `cmd-first` for `first`, so repeating a value in one
  // project repeats the id.
  void execute(const std::shared_ptr<ProjectSession>& session, const QString& value) {
    blockingWait(session->mutationRuntime().bus().execute(std::make_shared<NoteCommand>(
        session->database(), QStringLiteral("cmd-") + value, session->manifest().projectId(), value)));
    drainEvents();
  }
};

TEST_F(DesktopShellTest, SaveChipAndManifestFollowCtrlS) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  showDesktop();
  EXPECT_EQ(chip(), ZelkTopBar::kSaved) << "a fresh project has nothing to save";

  execute(session, QStringLiteral("first"));
  EXPECT_EQ(chip(), ZelkTopBar::kUnsaved);
  EXPECT_TRUE(find<QToolButton>(QStringLiteral("top-bar-undo"))->isEnabled());
  EXPECT_FALSE(find<QToolButton>(QStringLiteral("top-bar-redo"))->isEnabled());

  const QString before = updatedAtOf(package);
  // A save stamps the manifest with this clock's time. Moving it 90 seconds on gives the new stamp
  // a value that can be told from the one read just before.
  m_clock.advanceMilliseconds(90'000);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  // The key starts a save that ends later, so the manifest is compared after the chip has turned.
  ASSERT_TRUE(waitUntil([&] { return chip() == ZelkTopBar::kSaved; }));
  EXPECT_NE(updatedAtOf(package), before);
  EXPECT_EQ(updatedAtOf(package), m_clock.nowUtc().toIso8601String());
  EXPECT_EQ(notices->current(), nullptr) << "a save that worked tells nothing";
}

TEST_F(DesktopShellTest, UndoAndRedoKeysChangeTheDatabase) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  showDesktop(new QLabel(QStringLiteral("routed screen")));
  execute(session, QStringLiteral("first"));
  // The save leaves the undo history in place: the first Ctrl+Z below still takes `first` back,
  // and the chip has to turn from saved to unsaved for it.
  blockingWait(session->save());
  drainEvents();
  ASSERT_EQ(chip(), ZelkTopBar::kSaved);

  // `note` is what the database holds after the key, and `changes` says whether the key moves the
  // revision.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* note;
    bool changes;
  };
  // Each step starts where the one before ended; a routed screen keeps the
  // undo keys.
  const Case cases[] = {
      {Qt::Key_Z, Qt::ControlModifier, "", true},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "first", true},
      {Qt::Key_Z, Qt::MetaModifier, "", true},
      {Qt::Key_Y, Qt::ControlModifier, "first", true},
      {Qt::Key_Y, Qt::MetaModifier, "first", false},
      {Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, "first", false},
      {Qt::Key_Z, Qt::ControlModifier, "", true},
      {Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier, "first", true},
  };
  // The note runs empty, first, empty, first, stays first for the two keys that do nothing, then
  // empty and first again. The revision rises by six over the eight steps.
  for (const Case& c : cases) {
    // Undo and redo both raise the revision by one; an undo does not bring the old number back. It
    // is read anew before each key, so a step is measured on its own.
    const std::int64_t revision = session->mutationRuntime().state().revision();
    QTest::keyClick(window.get(), c.key, c.modifiers);
    const std::int64_t expected = revision + (c.changes ? 1 : 0);
    if (c.changes) {
      ASSERT_TRUE(waitUntil([&] { return session->mutationRuntime().state().revision() == expected; }))
          << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    }
    // A key that does nothing gives no change to wait for, so the pending events are run before
    // the revision is compared. For the other keys this also catches a press that acted twice.
    drainEvents();
    EXPECT_EQ(session->mutationRuntime().state().revision(), expected)
        << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    EXPECT_EQ(noteOf(package), QString::fromUtf8(c.note))
        << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    // Holds after a redo too: the note is then `first` again, as it was saved, yet the chip stays
    // unsaved until a save.
    EXPECT_EQ(chip(), ZelkTopBar::kUnsaved);
  }
  EXPECT_FALSE(find<QToolButton>(QStringLiteral("top-bar-redo"))->isEnabled()) << "nothing left to redo";
}

TEST_F(DesktopShellTest, FailedSaveIsToldAndLeavesTheChipUnsaved) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  showDesktop();
  execute(session, QStringLiteral("first"));
  const QString before = updatedAtOf(package);
  std::vector<QString> reported;
  const async::UnhandledErrorHook previous = async::setUnhandledErrorHook(
      [&](std::exception_ptr error) { reported.push_back(async::describeException(error)); });

  // A folder where the manifest's new copy is written makes the write fail.
  ASSERT_TRUE(QDir().mkpath(package.manifestFile() + QStringLiteral(".tmp/taken")));
  // With the clock a second on, a manifest written in spite of the failure would carry another
  // time, and the comparison with `before` would show it.
  m_clock.advanceMilliseconds(1000);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return notices->current() != nullptr; }));
  const QString notice = notices->current()->findChild<QLabel*>()->text();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("Save failed: "))) << notice.toStdString();
  EXPECT_GT(notice.size(), QStringLiteral("Save failed: ").size()) << "the error follows";
  ASSERT_EQ(reported.size(), 1u) << "crash diagnostics hear of it too";
  EXPECT_EQ(chip(), ZelkTopBar::kUnsaved);
  EXPECT_EQ(updatedAtOf(package), before);

  // The chip saves too, once the way is clear.
  ASSERT_TRUE(QDir(package.manifestFile() + QStringLiteral(".tmp")).removeRecursively());
  // `before` still dates from ahead of both attempts and the clock has moved since, so a changed
  // stamp proves that this click wrote the manifest.
  find<QToolButton>(QStringLiteral("top-bar-save-state"))->click();
  EXPECT_TRUE(waitUntil([&] { return chip() == ZelkTopBar::kSaved; }));
  EXPECT_NE(updatedAtOf(package), before);
  // The hook set above writes into the local `reported`, which ends with this test, so it must not
  // stay installed past here.
  async::setUnhandledErrorHook(previous);
}

// A flush that ends at once and writes nothing, so the chip in the next test depends on the
// `holds` flag alone.
QCoro::Task<void> nothingToSave() { co_return; }

TEST_F(DesktopShellTest, TheChipShowsUnsavedWhileAnEditorHoldsAnUnsavedEdit) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  showDesktop();
  EXPECT_EQ(chip(), ZelkTopBar::kSaved);
  bool holds = true;
  StreamSubscription editor = session->registerFlush([] { return nothingToSave(); }, [&holds] { return holds; });
  // The flag is a plain bool that nobody can watch, so the session is told after each flip to ask
  // the editor again.
  session->unsavedEditsChanged();
  EXPECT_TRUE(waitUntil([&] { return chip() == ZelkTopBar::kUnsaved; }));
  holds = false;
  session->unsavedEditsChanged();
  EXPECT_TRUE(waitUntil([&] { return chip() == ZelkTopBar::kSaved; }));
  // Set back to true before the cancel: the session can then answer false only because the
  // registration is gone, not because the editor says it holds nothing.
  holds = true;
  editor.cancel();
  EXPECT_FALSE(session->hasUnsavedEdits()) << "an editor gone holds nothing";
}

// A poster text saves on its own, a moment after the typing stops: until it
// has, the chip says so, and a save the disk refuses leaves it saying so.
TEST_F(DesktopShellTest, TheChipShowsUnsavedWhileAPosterTextHoldsItsEdit) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  auto* poster = new QWidget;
  PosterText* synopsis = posterSynopsis(poster);
  synopsis->setFixedSize(300, 80);
  showDesktop(poster);
  EXPECT_EQ(chip(), ZelkTopBar::kSaved);

  synopsis->startEditing();
  QTest::keyClicks(synopsis->editor(), QStringLiteral("Angin dari utara"));
  EXPECT_TRUE(waitUntil([&] { return chip() == ZelkTopBar::kUnsaved; })) << "typed, not yet saved";
  EXPECT_TRUE(session->hasUnsavedEdits());
  // The folder carries the poster's id, so `story-1` has to match the poster that `posterSynopsis`
  // builds.
  const QString folder = package.assetsDirectory() + QStringLiteral("/asset_posters/story-1");
  // No key or click asks for this save; the wait covers the field's own delay and the write after
  // it.
  ASSERT_TRUE(waitUntil([&] { return chip() == ZelkTopBar::kSaved; }));
  EXPECT_TRUE(testing::readTextFile(folder + QStringLiteral("/poster.json")).contains("Angin dari utara"));
  EXPECT_TRUE(synopsis->isEditing()) << "the save came from the pause, not from leaving the field";

  // The poster's folder cannot be made: the typed text stays unsaved.
  fs::removeRecursive(folder);
  testing::writeTextFile(folder, "not a folder");
  QTest::keyClicks(synopsis->editor(), QStringLiteral(" bertiup"));
  ASSERT_TRUE(waitUntil([&] { return synopsis->isUnsaved(); }));
  drainEvents();
  EXPECT_EQ(chip(), ZelkTopBar::kUnsaved);
  EXPECT_TRUE(session->hasUnsavedEdits());
}

TEST_F(DesktopShellTest, WorkspaceKeysReachTabsAndPanesOnlyInTheWorkspace) {
  const auto tabs = container->notifier(workspaceTabsProvider);
  for (const char* id : {"a", "b", "c"}) {
    const QString asset = QString::fromUtf8(id);
    tabs->open({workspaceTabId(AssetType::character, asset), asset, AssetType::character, asset});
  }
  // The middle tab is made active so that it has a neighbour on each side, which lets the close
  // below show which one takes over.
  tabs->activate(QStringLiteral("character:b"));

  showDesktop(new QLabel(QStringLiteral("routed screen")));
  QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
  QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  drainEvents();
  EXPECT_EQ(tabs->state().tabs.size(), 3u) << "a routed screen has no tabs to close";
  EXPECT_EQ(find(QStringLiteral("workspace-layout-shell")), nullptr);

  // Without a child the shell shows the workspace. The tabs live in the container, not in the
  // window, so the new window starts with the same three, `b` active.
  showDesktop();
  ASSERT_NE(find(QStringLiteral("workspace-layout-shell")), nullptr);
  // Closes `b`, and the tab to its right, `c`, becomes active rather than `a`.
  QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
  drainEvents();
  EXPECT_EQ(tabs->state().activeId, QStringLiteral("character:c"));
  // Closes the tabs other than the active one: of `a` and `c`, `c` stays.
  QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  drainEvents();
  ASSERT_EQ(tabs->state().tabs.size(), 1u);
  EXPECT_EQ(tabs->state().tabs.front().id, QStringLiteral("character:c"));

  // The middle pane comes last, so each key has to move the focus away from the pane the step
  // before left it in.
  const struct {
    Qt::Key key;
    const char* pane;
  } focus[] = {{Qt::Key_1, "explorer-panel"}, {Qt::Key_3, "inspector-panel"}, {Qt::Key_2, "workspace-panel"}};
  for (const auto& c : focus) {
    QTest::keyClick(window.get(), c.key, Qt::ControlModifier);
    drainEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(c.pane));
  }
}

TEST_F(DesktopShellTest, StatusBarOnlyInTheWorkspaceOfAnOpenProject) {
  // Shown before a project is open: the same shell has to add its status bar and project entry
  // when the session arrives, without being built again.
  showDesktop();
  EXPECT_EQ(find(QStringLiteral("project-status-bar")), nullptr) << "no project";
  EXPECT_EQ(chip(), QStringLiteral("<none>"));
  EXPECT_FALSE(find<QToolButton>(QStringLiteral("top-bar-undo"))->isEnabled());
  EXPECT_EQ(find(QStringLiteral("top-bar-project")), nullptr);

  const ProjectPackage package = createPackage();
  open(package.projectId());
  drainEvents();
  EXPECT_NE(find(QStringLiteral("project-status-bar")), nullptr);
  EXPECT_NE(find(QStringLiteral("top-bar-project")), nullptr);

  // The project is still open here, so the routed child alone accounts for the missing status bar.
  showDesktop(new QLabel(QStringLiteral("routed screen")));
  EXPECT_EQ(find(QStringLiteral("project-status-bar")), nullptr) << "a routed screen has no status bar";
}

}  // namespace
}  // namespace zelk
