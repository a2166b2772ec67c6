// The app's panel layout: the width bounds that move with the widths, focus
// mode, and which changes tell the watchers.
#include "core/state/provider_container.h"
#include "features/workspace/application/layout_shell_commands.h"
#include "features/workspace_contract/application/layout_controller.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Each test runs on a new fixture and so on a new container: no layout carries over from one test
// to another.
class LayoutControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<LayoutController> controller() { return container.notifier(layoutProvider); }
  // Sets both widths at once and leaves the other fields at their defaults. The widths go in as
  // given, even ones that a single-side setter would cut, which the case with a negative width
  // needs.
  void start(double left, double right) {
    controller()->setLayout(PanelLayout::defaults().copyWith({.leftWidth = left, .rightWidth = right}));
  }
  // How often the layout's listeners hear of a change during `change`.
  template <typename Change>
  int notificationsDuring(Change change) {
    // Counts only while `change` runs, as the subscription ends with this function. Subscribing
    // must not count by itself, or the tests expecting 0 would fail.
    int heard = 0;
    auto subscription = container.listen(layoutProvider, [&](const PanelLayout&) { ++heard; });
    change();
    return heard;
  }

  ProviderContainer container;
};

TEST_F(LayoutControllerTest, FreshLayoutIsTheDefault) {
  // The numbers are spelled out besides the comparison with the defaults, so changing a default is
  // noticed here.
  const PanelLayout fresh = container.read(layoutProvider);
  EXPECT_EQ(fresh.leftWidth, 200);
  EXPECT_EQ(fresh.rightWidth, 280);
  EXPECT_FALSE(fresh.leftCollapsed);
  EXPECT_TRUE(fresh.rightCollapsed);
  EXPECT_EQ(fresh.splitRatio, 0.5);
  EXPECT_EQ(fresh.activeTabIndex, 0);
  EXPECT_EQ(fresh, PanelLayout::defaults());
}

TEST_F(LayoutControllerTest, WidthsAreClampedAgainstTheWidthsOfTheMoment) {
  enum Side { left, right };
  // The expected values follow one rule: a side may grow to the sum of both current widths less
  // 176, and is at least 176. For 200 and 280 that is 480 - 176 = 304, so 400 is cut to 304 while
  // 250 passes. With 176 and 176 the bound is 176 itself, and nothing can move.
  const struct Case {
    double leftWidth;
    double rightWidth;
    Side side;
    double requested;
    double expected;
  } cases[] = {
      {200, 280, left, 100, 176},
      {200, 280, left, 400, 304},
      {200, 280, right, 400, 304},
      {200, 280, right, 250, 250},
      {176, 300, right, 350, 300},
      {176, 300, right, 200, 200},
      {176, 176, left, 500, 176},
      {176, 176, right, 10, 176},
      {176, 176, right, 176, 176},
      // A damaged stored width gives no bound below the minimum.
      {-500, 100, left, 300, 176},
  };
  for (const Case& c : cases) {
    // Both widths are set anew for each case, since the bound depends on them and the controller
    // is shared by the loop.
    start(c.leftWidth, c.rightWidth);
    if (c.side == left) {
      controller()->setLeftWidth(c.requested);
    } else {
      controller()->setRightWidth(c.requested);
    }
    const PanelLayout after = controller()->state();
    SCOPED_TRACE(::testing::Message() << "widths " << c.leftWidth << "/" << c.rightWidth << ", "
                                      << (c.side == left ? "left" : "right") << " to " << c.requested);
    EXPECT_EQ(c.side == left ? after.leftWidth : after.rightWidth, c.expected);
    // Widening one side does not take from the other, even when the other is itself below the
    // minimum, like the 100 in the last case.
    EXPECT_EQ(c.side == left ? after.rightWidth : after.leftWidth, c.side == left ? c.rightWidth : c.leftWidth)
        << "the other side stays";
  }
}

TEST_F(LayoutControllerTest, SlowDragKeepsGrowingWhereOneJumpIsCut) {
  start(200, 280);
  // At width w the bound is w + 280 - 176, or w + 104, so every step of 10 fits and moves the
  // bound along. From 210 to 500 that makes 30 steps.
  for (double width = 210; width <= 500; width += 10) controller()->setLeftWidth(width);
  EXPECT_EQ(controller()->state().leftWidth, 500) << "each step is within the allowance of its moment";
  start(200, 280);
  // The same target in one call is measured against the starting widths only: 200 + 280 - 176 =
  // 304.
  controller()->setLeftWidth(500);
  EXPECT_EQ(controller()->state().leftWidth, 304);
}

TEST_F(LayoutControllerTest, FocusModeCollapsesBothUnlessBothAreCollapsed) {
  // All four combinations: one collapsed side does not count as focus mode, so the toggle
  // collapses the other too.
  const struct Case {
    bool leftCollapsed;
    bool rightCollapsed;
    bool expected;
  } cases[] = {{false, true, true}, {false, false, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    controller()->setLayout(
        PanelLayout::defaults().copyWith({.leftCollapsed = c.leftCollapsed, .rightCollapsed = c.rightCollapsed}));
    controller()->toggleFocusMode();
    const PanelLayout after = controller()->state();
    EXPECT_EQ(after.leftCollapsed, c.expected) << c.leftCollapsed << c.rightCollapsed;
    EXPECT_EQ(after.rightCollapsed, c.expected) << c.leftCollapsed << c.rightCollapsed;
    EXPECT_EQ(after.isFocusMode(), c.expected);
  }

  // On the default layout a second toggle opens the inspector, which was
  // collapsed before: the earlier arrangement is not remembered.
  controller()->setLayout(PanelLayout::defaults());
  // The default has only the right side collapsed. The first toggle collapses both, the second
  // opens both.
  controller()->toggleFocusMode();
  controller()->toggleFocusMode();
  EXPECT_FALSE(controller()->state().leftCollapsed);
  EXPECT_FALSE(controller()->state().rightCollapsed);
}

TEST_F(LayoutControllerTest, CollapsingKeepsWidthsAndSameStateTellsNobody) {
  start(230, 320);
  const PanelLayout before = controller()->state();
  controller()->toggleLeft();
  EXPECT_TRUE(controller()->state().leftCollapsed);
  EXPECT_EQ(controller()->state().leftWidth, 230);
  controller()->toggleLeft();
  EXPECT_EQ(controller()->state(), before);
  // Equal layouts must also hash alike, or lookups by hash would treat them as different.
  EXPECT_EQ(controller()->state().hash(), before.hash());

  // Collapses the side first, so that the call counted next has nothing to change.
  controller()->toggleLeft();
  EXPECT_EQ(notificationsDuring([&] { controller()->collapseLeft(); }), 0) << "already collapsed";
  controller()->toggleLeft();
  EXPECT_EQ(notificationsDuring([&] { controller()->collapseLeft(); }), 1);

  const PanelLayout current = controller()->state();
  // The preset's name differs but its layout equals the current one, and equality of the layout
  // decides whether anyone is told.
  EXPECT_EQ(notificationsDuring([&] { controller()->applyPreset({QStringLiteral("Same"), current}); }), 0);
  // Five of the six fields differ from the current layout; the left side is collapsed in both. All
  // of them arrive as a single notification.
  const PanelLayout other{300, 250, true, false, 0.25, 3};
  EXPECT_EQ(notificationsDuring([&] { controller()->applyPreset({QStringLiteral("Other"), other}); }), 1);
  EXPECT_EQ(controller()->state(), other) << "a preset brings all six fields";
}

TEST_F(LayoutControllerTest, EveryCommandSentReachesTheListenersOfThatMoment) {
  auto commands = container.notifier(layoutShellCommandsProvider);
  // Sent before anyone listens, so it must be absent from the list below.
  commands->send(LayoutShellCommandKind::focusInspector);
  std::vector<QString> heard;
  auto subscription = container.listen(
      layoutShellCommandsProvider,
      [&](const std::shared_ptr<const LayoutShellCommand>& command) { heard.push_back(toString(command->kind)); });
  // The same kind twice in a row must be heard twice, unlike a layout set to its present value,
  // which is silent.
  commands->send(LayoutShellCommandKind::focusExplorer);
  commands->send(LayoutShellCommandKind::focusExplorer);
  commands->send(LayoutShellCommandKind::openLayoutMenu);
  EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("LayoutShellCommandKind.focusExplorer"),
                                         QStringLiteral("LayoutShellCommandKind.focusExplorer"),
                                         QStringLiteral("LayoutShellCommandKind.openLayoutMenu")}))
      << "a new listener does not hear the last command; a repeat is heard again";
}

}  // namespace
}  // namespace zelk
