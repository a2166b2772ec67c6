// The preset menu of an open project: saving through the prompt, applying,
// the active mark, deleting, and the key that opens it.
#include "design_system/notice_host.h"
#include "features/workspace/application/layout_shell_commands.h"
#include "features/workspace/data/layout_json.h"
#include "features/workspace/presentation/layout_preset_menu.h"
#include "features/workspace/presentation/project_layout_preset_menu.h"
#include "features/workspace/presentation/save_layout_preset_dialog.h"
#include "support/fold_write_hold.h"
#include "workspace/layout_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// The project is created with the fixture and opened in SetUp, so each test starts with an empty
// preset table and a live menu in a real window.
class LayoutPresetMenuTest : public testing::LayoutProjectTest {
 protected:
  LayoutPresetMenuTest() : package(createPackage()) {}

  void SetUp() override {
    open(package.projectId());
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    view = new ProjectLayoutPresetMenu(*container, package.projectId());
    column->addWidget(view);
    column->addStretch(1);
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    // The tests send keys and look up the active modal widget, and both depend on the window being
    // active. A failed assertion here ends the test before its body runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    drainEvents();
  }
  void TearDown() override {
    // The window owns the view through its layout, so the raw view pointer dangles from here on.
    // The widgets go while the container they were given still exists, and the drain then lets
    // deferred work finish.
    window.reset();
    drainEvents();
  }

  QMenu* menu() { return view->menu()->presetMenu(); }
  // The entries as the menu shows them: names, a check on the active one.
  QStringList entries() {
    QStringList shown;
    // Every action that is not a separator must be a QWidgetAction with a row widget, because the
    // cast below is static and unchecked. The mark is read from the row's "checked" property, not
    // from the action's own check state.
    for (QAction* action : menu()->actions()) {
      if (action->isSeparator()) continue;
      QWidget* row = static_cast<QWidgetAction*>(action)->defaultWidget();
      shown << action->text() + (row->property("checked").toBool() ? QStringLiteral(" ✓") : QString());
    }
    return shown;
  }
  // Rows are found by object name and chosen with Return sent straight to the row, so the menu
  // need not be open on screen.
  void choose(const QString& entry) {
    auto* row = menu()->findChild<QWidget*>(entry);
    ASSERT_NE(row, nullptr) << entry.toStdString();
    QTest::keyClick(row, Qt::Key_Return);
    drainEvents();
  }
  // Through "Save current layout" and the prompt.
  void saveAs(const QString& typed, const char* button = "save-layout-save") {
    choose(QStringLiteral("layout-preset-save"));
    // The prompt has to open without a nested event loop: choose() returns while it is still up,
    // and only then can it be found here as the active modal widget.
    auto* dialog = qobject_cast<SaveLayoutPresetDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save layout"));
    EXPECT_EQ(dialog->field()->text(), QString()) << "the field starts empty";
    QTest::keyClicks(dialog->field(), typed);
    dialog->findChild<QPushButton*>(QString::fromUtf8(button))->click();
    drainEvents();
  }
  // The rows come from the database and not from the view. Columns are joined by "|", and an empty
  // table gives an empty string.
  QString rows() { return query(package, QStringLiteral("SELECT id, name, json FROM layout_presets ORDER BY id;")); }

  ProjectPackage package;
  std::unique_ptr<QWidget> window;
  ProjectLayoutPresetMenu* view = nullptr;
};

// The name is trimmed before it is stored, so "  Wide " and "Wide" are the same preset. The second
// save replaces the layout in the existing row, and saving also marks the preset as active.
TEST_F(LayoutPresetMenuTest, PresetSavedTwiceUnderOneNameLeavesOneRowAndOneEntry) {
  EXPECT_EQ(entries(), QStringList{"Save current layout"});
  EXPECT_EQ(view->menu()->toolTip(), QStringLiteral("Layout presets"));
  const PanelLayout first = PanelLayout::defaults().copyWith({.leftWidth = 300});
  layout()->setLayout(first);
  saveAs(QStringLiteral("  Wide "));
  // The write lands asynchronously, so the test waits for the entry to appear instead of reading
  // the menu right after the prompt closes.
  ASSERT_TRUE(waitUntil([&] { return entries().size() == 2; }));
  EXPECT_EQ(entries(), (QStringList{"Wide ✓", "Save current layout"}));

  const PanelLayout second = PanelLayout::defaults().copyWith({.leftCollapsed = true, .rightCollapsed = false});
  layout()->setLayout(second);
  saveAs(QStringLiteral("Wide"));
  drainEvents();
  EXPECT_EQ(rows(), package.projectId() + QStringLiteral("_Wide|Wide|") + encodePanelLayout(second));
  EXPECT_EQ(entries(), (QStringList{"Wide ✓", "Save current layout"}));

  // Another layout is put in place first; otherwise the final check would pass even if choosing
  // the entry did nothing.
  layout()->setLayout(first);
  choose(QStringLiteral("layout-preset-Wide"));
  EXPECT_EQ(layout()->state(), second);
}

// Three spaces trim down to an empty name, which is dropped even though the save button was
// pressed. Cancel drops a perfectly good name. Neither leaves a row, an entry or an active name.
TEST_F(LayoutPresetMenuTest, BlankOrCancelledPromptSavesNothing) {
  saveAs(QStringLiteral("   "));
  saveAs(QStringLiteral("Tall"), "save-layout-cancel");
  drainEvents();
  EXPECT_EQ(rows(), QString());
  EXPECT_EQ(entries(), QStringList{"Save current layout"});
  EXPECT_EQ(view->activeName(), std::nullopt);
}

TEST_F(LayoutPresetMenuTest, DeletingTheMarkedPresetRemovesTheMarkOnly) {
  saveAs(QStringLiteral("Tall"));
  saveAs(QStringLiteral("Wide"));
  ASSERT_TRUE(waitUntil([&] { return view->presets().size() == 2; }));
  // Saving "Wide" last had moved the mark to it. Applying "Tall" takes the mark back, so the first
  // deletion hits an unmarked preset and the second hits the marked one.
  choose(QStringLiteral("layout-preset-Tall"));
  EXPECT_TRUE(entries().contains(QStringLiteral("Tall ✓")));

  menu()->findChild<QToolButton*>(QStringLiteral("delete-preset-Wide"))->click();
  ASSERT_TRUE(waitUntil([&] { return view->presets().size() == 1; }));
  EXPECT_EQ(entries(), (QStringList{"Tall ✓", "Save current layout"}));
  menu()->findChild<QToolButton*>(QStringLiteral("delete-preset-Tall"))->click();
  ASSERT_TRUE(waitUntil([&] { return view->presets().empty(); }));
  EXPECT_EQ(view->activeName(), std::nullopt);
  EXPECT_EQ(rows(), QString());
}

// A preset that could not be saved or deleted is said at the window's foot;
// the menu lists what is stored.
TEST_F(LayoutPresetMenuTest, AFailedSaveOrDeleteReachesTheWindowsNotices) {
  auto* notices = new NoticeHost(window.get());
  const auto notice = [&] {
    return notices->current() != nullptr ? notices->current()->findChild<QLabel*>()->text() : QString();
  };
  saveAs(QStringLiteral("Tall"));
  ASSERT_TRUE(waitUntil([&] { return view->presets().size() == 1; }));
  // The triggers are added only after "Tall" is stored, so there is a row whose deletion can fail.
  // RAISE(ABORT) makes SQLite refuse the statement with the text "injected", which the notices
  // must carry through to the user.
  query(package, QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON layout_presets "
                                "BEGIN SELECT RAISE(ABORT, 'injected'); END;"
                                "CREATE TRIGGER refuse_delete BEFORE DELETE ON layout_presets "
                                "BEGIN SELECT RAISE(ABORT, 'injected'); END;"));

  saveAs(QStringLiteral("Wide"));
  ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
  EXPECT_EQ(notice(), QStringLiteral("Save layout failed: injected"));
  // The failed save neither adds an entry nor moves the mark away from "Tall".
  EXPECT_EQ(entries(), (QStringList{"Tall ✓", "Save current layout"}));

  menu()->findChild<QToolButton*>(QStringLiteral("delete-preset-Tall"))->click();
  // The notice from the failed save may still be showing, so waiting for any text would end too
  // early. The wait is for the exact new message.
  EXPECT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Delete layout failed: injected"); })) << notice().toStdString();
  EXPECT_EQ(view->presets().size(), 1u);
}

// The save entry's object name is "layout-preset-save", while this preset's row is
// "layout-preset-__save__". The two must stay distinct, or choosing the preset would open the
// prompt.
TEST_F(LayoutPresetMenuTest, APresetNamedLikeTheSaveEntryIsAppliedLikeAnyOther) {
  const PanelLayout stored = PanelLayout::defaults().copyWith({.rightWidth = 250, .rightCollapsed = false});
  layout()->setLayout(stored);
  saveAs(QStringLiteral("__save__"));
  ASSERT_TRUE(waitUntil([&] { return view->presets().size() == 1; }));
  // The layout goes back to the defaults so that the last check can only pass if the preset was
  // applied.
  layout()->setLayout(PanelLayout::defaults());
  choose(QStringLiteral("layout-preset-__save__"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no prompt";
  EXPECT_EQ(layout()->state(), stored);
}

// The command is acted on when it is sent or not at all. A dialog over the window makes the menu
// ignore it, and closing the dialog must not bring the menu up afterwards.
TEST_F(LayoutPresetMenuTest, LayoutMenuKeyOpensTheMenuOnlyWithNothingOver) {
  auto commands = container->notifier(layoutShellCommandsProvider);
  commands->send(LayoutShellCommandKind::focusExplorer);
  EXPECT_FALSE(menu()->isVisible()) << "other commands are not for the menu";
  commands->send(LayoutShellCommandKind::openLayoutMenu);
  ASSERT_TRUE(waitUntil([&] { return menu()->isVisible(); }));
  menu()->close();
  drainEvents();

  auto* dialog = new QDialog(window.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, unlike exec(), so the command can be sent while the dialog is up.
  dialog->open();
  drainEvents();
  commands->send(LayoutShellCommandKind::openLayoutMenu);
  drainEvents();
  EXPECT_FALSE(menu()->isVisible());
  dialog->close();
  drainEvents();
  EXPECT_FALSE(menu()->isVisible()) << "the command is not kept for later";
}


// While a write of the database's own fold holds the owner's gate, saving
// and deleting a preset wait for it without holding the window's thread;
// the menu shows each once it has landed, in the order they were made.
TEST_F(LayoutPresetMenuTest, SaveAndDeleteWaitForTheFoldWithoutHoldingTheWindow) {
  // The session is dereferenced without a check, which relies on SetUp having opened the project.
  const std::shared_ptr<ProjectSession> session = *container->read(projectSessionProvider).valueOrNull();
  const QString wideRow = package.projectId() + QStringLiteral("_Wide|Wide|") + encodePanelLayout(PanelLayout::defaults());
  // The order of the cases matters: "delete" removes the row that "save" left, so its "before" is
  // the "after" of the first case.
  const struct {
    const char* name;
    std::function<void()> act;
    QString before;
    QString after;
    QStringList shown;
  } cases[] = {
      {"save", [&] { saveAs(QStringLiteral("Wide")); }, QString(), wideRow,
       QStringList{"Wide ✓", "Save current layout"}},
      {"delete", [&] { menu()->findChild<QToolButton*>(QStringLiteral("delete-preset-Wide"))->click(); }, wideRow,
       QString(), QStringList{"Save current layout"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FoldWriteHold hold(session->database());
    c.act();
    EXPECT_TRUE(hold.holding()) << "the write held the window's thread until the fold's write ended";
    // The table is unchanged while the hold lasts, which shows that the write is queued and has
    // not slipped past the gate.
    EXPECT_EQ(rows(), c.before);
    // The hold must be let go before the wait below, because the queued write cannot land until
    // then.
    hold.release();
    // The row and the menu are awaited together, since the menu follows the write and may lag
    // behind it.
    EXPECT_TRUE(waitUntil([&] { return rows() == c.after && entries() == c.shown; })) << entries().join(", ").toStdString();
  }
}

}  // namespace
}  // namespace zelk
