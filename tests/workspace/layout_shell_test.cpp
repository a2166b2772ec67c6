// The three-pane layout shell drawn from the app's layout: strips, peeks,
// the drag handle, the pane focus commands, the panel keys and the "View"
// menu.
#include "core/state/provider_container.h"
#include "features/workspace/application/layout_shell_commands.h"
#include "features/workspace/presentation/collapsible_panel.h"
#include "features/workspace/presentation/panel_shortcuts.h"
#include "features/workspace/presentation/panel_toggle_buttons.h"
#include "features/workspace/presentation/peek_panel.h"
#include "features/workspace/presentation/resizable_panel.h"
#include "features/workspace/presentation/resize_handle.h"
#include "features/workspace/presentation/workspace_layout_shell.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;
using Side = WorkspaceLayoutShell::Side;

QWidget* pane(const QString& name, bool withField) {
  auto* view = new QWidget;
  view->setObjectName(name);
  auto* column = new QVBoxLayout(view);
  column->addWidget(new QLabel(name, view));
  if (withField) {
    auto* field = new QLineEdit(view);
    field->setObjectName(name + QStringLiteral("-field"));
    column->addWidget(field);
  }
  return view;
}

// The members are public because the case tables below hold callbacks that reach them through a
// plain LayoutShellTest reference, which protected access would not allow from a test's derived
// class.
class LayoutShellTest : public ::testing::Test {
 public:
  // The shell inside the panel keys, in an active window `width` wide.
  void show(int width = 1280, PanelLayout layout = PanelLayout::defaults()) {
    // The layout is set before the shell is built, so the first drawing already shows it.
    controller()->setLayout(layout);
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    shell = new WorkspaceLayoutShell(container, pane("explorer", true), pane("centre", true), pane("inspector", false));
    column->addWidget(new PanelShortcuts(container, shell));
    window->resize(width, 600);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    drainEvents();
  }
  std::shared_ptr<LayoutController> controller() { return container.notifier(layoutProvider); }
  CollapsiblePanel* strip(const char* label) {
    return shell->findChild<CollapsiblePanel*>(QStringLiteral("collapsed-panel-") + QLatin1String(label));
  }
  // A failed assertion in here leaves only this helper, not the calling test, so the checks after
  // a failed tap still run and may fail as well.
  void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    drainEvents();
  }
  // -1 stands for no peek at all, which keeps it apart from a peek squeezed down to width 0.
  int peekWidth() { return shell->peek() != nullptr ? shell->peek()->width() : -1; }
  QString focused() {
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName()
                                                  : QStringLiteral("<none>");
  }
  // Events are not drained here, so a test can tell what a command does at once from what follows
  // later.
  void send(LayoutShellCommandKind kind) { container.notifier(layoutShellCommandsProvider)->send(kind); }

  // Declared before the window so that it is destroyed after it: the shell and the panel keys are
  // built on a reference to this container.
  ProviderContainer container;
  std::unique_ptr<QWidget> window;
  WorkspaceLayoutShell* shell = nullptr;
};

// The peek takes the panel's width, limited to the shell's width less 56 and to 600, and never
// below 0. A shell of 336 just fits 280, one of 300 leaves 244, and one of 50 leaves nothing. A
// panel of 700 is cut to 600, and one of -40 becomes 0.
TEST_F(LayoutShellTest, PeekWidthFollowsThePanelWithinTheShell) {
  const struct Case {
    int shellWidth;
    double panelWidth;
    int expected;
  } cases[] = {{1280, 280, 280}, {336, 280, 280}, {300, 280, 244}, {50, 280, 0}, {1280, 700, 600}, {1280, -40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shellWidth << " wide, panel " << c.panelWidth);
    EXPECT_EQ(WorkspaceLayoutShell::peekWidth(c.panelWidth, c.shellWidth), c.expected);
  }
  // Through the shell itself: the inspector's strip on the default layout.
  show(300);
  // resize() can be overruled by the minimum size of the contents, so the width is fixed here and
  // checked before it is relied on.
  window->setFixedWidth(300);
  drainEvents();
  ASSERT_EQ(shell->width(), 300);
  tap(strip("inspector"));
  ASSERT_EQ(shell->peekSide(), Side::right);
  EXPECT_EQ(peekWidth(), 244);
  // QRect::right() is the last column inside the rectangle, so one is added to get the edge. The
  // overlay must end where the strip begins, or it would cover the strip that closes it.
  EXPECT_EQ(shell->peek()->geometry().right() + 1, 300 - WorkspaceLayoutShell::kStripWidth);
  EXPECT_EQ(controller()->state(), PanelLayout::defaults()) << "a peek leaves the layout alone";
}

// All four ways run in one window, so each case also shows that the previous one left the shell
// ready for a new peek. None of them may touch the layout, since a peek is only a temporary view
// of a collapsed panel.
TEST_F(LayoutShellTest, EveryWayOfEndingAPeekHidesIt) {
  const struct Case {
    const char* how;
    std::function<void(LayoutShellTest&)> end;
  } cases[] = {
      {"strip again", [](LayoutShellTest& t) { t.tap(t.strip("inspector")); }},
      {"barrier", [](LayoutShellTest& t) { t.tap(t.shell->findChild<QWidget*>("panel-peek-barrier")); }},
      {"close button", [](LayoutShellTest& t) { t.tap(t.shell->peek()->findChild<QToolButton*>("panel-peek-close")); }},
      {"escape",
       [](LayoutShellTest&) {
         // The key goes to whatever has the focus, which the check before it has shown to be
         // inside the overlay.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         drainEvents();
       }},
  };
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    tap(strip("inspector"));
    ASSERT_NE(shell->peek(), nullptr);
    EXPECT_EQ(shell->peek()->objectName(), QStringLiteral("panel-peek-INSPECTOR"));
    EXPECT_EQ(peekWidth(), 280);
    EXPECT_TRUE(shell->findChild<QWidget*>("inspector")->isVisible()) << "the inspector shows in the overlay";
    EXPECT_TRUE(shell->peek()->isAncestorOf(QApplication::focusWidget())) << "the overlay takes the focus";
    c.end(*this);
    EXPECT_EQ(shell->peekSide(), std::nullopt);
    EXPECT_FALSE(shell->findChild<QWidget*>("panel-peek-barrier")->isVisible());
    EXPECT_FALSE(shell->findChild<QWidget*>("inspector")->isVisible());
    EXPECT_EQ(controller()->state(), PanelLayout::defaults());
  }
}

// With both panels collapsed, both strips are there to tap. Pinning ends the peek and clears
// leftCollapsed, so the same explorer widget moves from the overlay to its regular place.
TEST_F(LayoutShellTest, PinExpandsThePanelAndTheOtherStripMovesThePeek) {
  show(1280, PanelLayout::defaults().copyWith({.leftCollapsed = true}));
  tap(strip("inspector"));
  tap(strip("explorer"));
  EXPECT_EQ(shell->peekSide(), Side::left) << "at most one peek; the other strip moves it";
  EXPECT_EQ(shell->peek()->objectName(), QStringLiteral("panel-peek-EXPLORER"));
  EXPECT_EQ(shell->peek()->x(), WorkspaceLayoutShell::kStripWidth);

  tap(shell->peek()->findChild<QToolButton*>("panel-peek-pin"));
  EXPECT_EQ(shell->peekSide(), std::nullopt);
  EXPECT_FALSE(controller()->state().leftCollapsed);
  auto* explorer = shell->findChild<QWidget*>("explorer");
  EXPECT_TRUE(explorer->isVisible());
  // The pinned panel takes the layout's own left width, 200 by default, and not a width from the
  // peek.
  EXPECT_EQ(explorer->window()->findChild<ResizablePanel*>("explorer-resizable-panel")->width(), 200);
  EXPECT_FALSE(strip("explorer")->isVisible());
}

// A panel can grow only until the other one would be left with 176. With 200 and 280 the limit is
// 480 - 176 = 304, so asking for 330 gives 304. With 300 and 280 it is 404, and 330 is granted in
// full.
TEST_F(LayoutShellTest, DraggingAHandleWidensItsPanelWithinTheClamp) {
  show(1280, PanelLayout::defaults().copyWith({.rightCollapsed = false}));
  auto* handle = shell->findChild<ResizablePanel*>("inspector-resizable-panel")->handle();
  const QPoint start = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  // The move is built by hand to carry the state of a real drag: no button changed with this
  // event, while the left one is held down.
  QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(50, 0)),
                   handle->mapToGlobal(QPointF(start + QPoint(50, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(50, 0));
  drainEvents();
  EXPECT_EQ(controller()->state().rightWidth, 304) << "330 asked, 200 + 280 - 176 allowed";
  EXPECT_EQ(shell->findChild<ResizablePanel*>("inspector-resizable-panel")->width(), 304);

  // The handle is still the same object after the layout changes, so it can be dragged again from
  // the same point.
  controller()->setLayout(PanelLayout{300, 280, false, false, 0.5, 0});
  drainEvents();
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  QMouseEvent further(QEvent::MouseMove, QPointF(start + QPoint(50, 0)),
                      handle->mapToGlobal(QPointF(start + QPoint(50, 0))), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
  QApplication::sendEvent(handle, &further);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(50, 0));
  EXPECT_EQ(controller()->state().rightWidth, 330);
}

// The bounds apply to the drawing only. -50 is drawn as 176, and 90000 gets what is left of 1280
// after 176 for the explorer and 176 for the centre, which is 928. Writing the bounded widths back
// would change the user's layout just by showing it.
TEST_F(LayoutShellTest, DamagedWidthsAreDrawnWithinBoundsWhileTheLayoutKeepsThem) {
  const PanelLayout damaged{-50, 90000, false, false, 0.5, 0};
  show(1280, damaged);
  const int left = shell->findChild<ResizablePanel*>("explorer-resizable-panel")->width();
  const int right = shell->findChild<ResizablePanel*>("inspector-resizable-panel")->width();
  EXPECT_EQ(left, 176);
  EXPECT_EQ(right, 1280 - 176 - 176);
  EXPECT_GE(shell->findChild<QWidget*>("workspace-focus-node")->width(), 176) << "the centre keeps room";
  EXPECT_EQ(controller()->state(), damaged) << "the stored values stay";
}

TEST_F(LayoutShellTest, FocusCommandsOpenAndFocusPanesUnlessSomethingLiesOver) {
  show(1280, PanelLayout::defaults().copyWith({.leftCollapsed = true, .rightCollapsed = false}));
  send(LayoutShellCommandKind::focusExplorer);
  // Checked before any events are drained: the layout changes within send(), but the pane's field
  // can take the focus only once the pane has been shown.
  EXPECT_FALSE(controller()->state().leftCollapsed) << "the explorer opens at once";
  EXPECT_NE(focused(), QStringLiteral("explorer-field")) << "the focus follows after the next frame";
  drainEvents();
  EXPECT_EQ(focused(), QStringLiteral("explorer-field"));

  const PanelLayout open = controller()->state();
  send(LayoutShellCommandKind::focusInspector);
  // No events are drained from here to the next drain, because all panes are already open and the
  // focus moves within send().
  EXPECT_EQ(focused(), QStringLiteral("inspector-focus-node")) << "no control inside: the pane's own node, at once";
  send(LayoutShellCommandKind::focusWorkspace);
  EXPECT_EQ(focused(), QStringLiteral("centre-field"));
  EXPECT_EQ(controller()->state(), open);

  // The second command equals the first, so it would be lost if commands were passed on only when
  // the value differs.
  send(LayoutShellCommandKind::focusExplorer);
  send(LayoutShellCommandKind::focusExplorer);
  EXPECT_EQ(focused(), QStringLiteral("explorer-field")) << "a repeated command is carried out";

  // Collapsing the explorer first gives a dropped command something to show: had it been carried
  // out or kept, the panel would be open again at the end.
  controller()->toggleLeft();
  auto* dialog = new QDialog(window.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  drainEvents();
  send(LayoutShellCommandKind::focusExplorer);
  send(LayoutShellCommandKind::focusWorkspace);
  dialog->close();
  drainEvents();
  EXPECT_TRUE(controller()->state().leftCollapsed) << "dropped while the dialog was open, and not kept for later";
  EXPECT_NE(focused(), QStringLiteral("centre-field"));
}

// Each step starts from the result of the one before. Key 1 toggles the left panel and key 3 the
// right one. Key 0 collapses both if either is open, and opens both only when both are collapsed,
// which is why pressing it twice in a row gives first true, true and then false, false.
TEST_F(LayoutShellTest, PanelKeysToggleTheLayoutOfTheMoment) {
  show();
  const struct Step {
    Qt::Key key;
    bool leftCollapsed;
    bool rightCollapsed;
  } steps[] = {{Qt::Key_3, false, false}, {Qt::Key_0, true, true},   {Qt::Key_1, false, true},
               {Qt::Key_0, true, true},   {Qt::Key_0, false, false}, {Qt::Key_1, true, false}};
  for (const Step& step : steps) {
    QTest::keyClick(window.get(), step.key, Qt::ControlModifier | Qt::AltModifier);
    drainEvents();
    EXPECT_EQ(controller()->state().leftCollapsed, step.leftCollapsed) << step.key;
    EXPECT_EQ(controller()->state().rightCollapsed, step.rightCollapsed) << step.key;
    EXPECT_EQ(strip("explorer")->isVisible(), step.leftCollapsed);
    EXPECT_EQ(strip("inspector")->isVisible(), step.rightCollapsed);
  }
  // The last step left the explorer collapsed, so a match that ignored Shift would open it here.
  QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(controller()->state().leftCollapsed) << "Shift is not part of the key";
}

TEST_F(LayoutShellTest, ViewMenuTellsWhatIsShownAndOffersTheOtherMode) {
  show();
  PanelToggleButtons view(container);
  const auto entries = [&] {
    // Emitting the signal by hand gives the menu its cue to bring the entries up to date without
    // popping it up on screen.
    Q_EMIT view.viewMenu()->aboutToShow();
    QStringList shown;
    for (QAction* action : view.viewMenu()->actions()) {
      if (action->isSeparator()) {
        shown << QStringLiteral("-");
        continue;
      }
      shown << action->text() + (static_cast<QWidgetAction*>(action)->defaultWidget()->property("checked").toBool()
                                     ? QStringLiteral(" ✓")
                                     : QString());
    }
    return shown;
  };
  EXPECT_EQ(entries(), (QStringList{"Explorer ✓", "Inspector", "-", "Focus mode"}));
  EXPECT_EQ(view.toolTip(), QStringLiteral("View"));
  EXPECT_FALSE(view.property("focusMode").toBool());

  // The defaults have only the explorer open. Focus mode collapses it as well, and with nothing
  // shown the last entry turns into the way back.
  controller()->toggleFocusMode();
  drainEvents();
  EXPECT_EQ(entries(), (QStringList{"Explorer", "Inspector", "-", "Show both panels"}));
  EXPECT_TRUE(view.property("focusMode").toBool());
  auto* showBoth = view.viewMenu()->findChild<QWidget*>(QStringLiteral("layout-view-focus"));
  ASSERT_NE(showBoth, nullptr);
  // Choosing the entry opens both panels, including the inspector, which was collapsed before
  // focus mode began; the earlier arrangement is not brought back.
  QTest::keyClick(showBoth, Qt::Key_Return);
  EXPECT_FALSE(controller()->state().leftCollapsed);
  EXPECT_FALSE(controller()->state().rightCollapsed);
}

}  // namespace
}  // namespace zelk
