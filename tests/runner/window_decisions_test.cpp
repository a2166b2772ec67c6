// Placement, title-bar and console decisions of the platform layers.
#include "window_decisions.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// 96 is a scale of one, and position and size are scaled alike. At 120 the factor is 1.25: 1280
// becomes 1600, and 10 becomes 12.5, cut to 12.
TEST(WindowDecisions, ScalesTheMainWindowByTheMonitorsDensity) {
  const WindowRect logical{10, 10, 1280, 720};
  EXPECT_EQ(scaleWindowRect(logical, 96), (WindowRect{10, 10, 1280, 720}));
  EXPECT_EQ(scaleWindowRect(logical, 120), (WindowRect{12, 12, 1600, 900}));
  EXPECT_EQ(scaleWindowRect(logical, 144), (WindowRect{15, 15, 1920, 1080}));
  // Cut toward zero, never rounded.
  EXPECT_EQ(scaleWindowRect({10, 10, 1281, 721}, 120), (WindowRect{12, 12, 1601, 901}));
}

TEST(WindowDecisions, CentresTheBrandWindowInTheWorkArea) {
  // Half the spare room goes before the window: (1920 - 520) / 2 = 700 and (1040 - 320) / 2 = 360.
  EXPECT_EQ(centredInWorkArea({0, 0, 1920, 1040}, 520, 320), (WindowRect{700, 360, 520, 320}));
  // A second monitor to the left, taskbar at its top.
  EXPECT_EQ(centredInWorkArea({-1280, 40, 1280, 984}, 520, 320), (WindowRect{-900, 372, 520, 320}));
  // One spare pixel halves to zero, so the window stays at the area's corner.
  EXPECT_EQ(centredInWorkArea({0, 0, 521, 321}, 520, 320), (WindowRect{0, 0, 520, 320}));
}

TEST(WindowDecisions, TitleBarFollowsTheAppsThemeSetting) {
  EXPECT_EQ(darkTitleBarFor(0u), std::optional<bool>(true));
  EXPECT_EQ(darkTitleBarFor(1u), std::optional<bool>(false));
  // A setting that cannot be read gives no decision, rather than light or dark.
  EXPECT_EQ(darkTitleBarFor(std::nullopt), std::nullopt);
}

TEST(WindowDecisions, ConsoleOnlyForAParentOrADebugger) {
  EXPECT_EQ(consoleSetupFor(true, true), ConsoleSetup::parentConsole);
  // With both present, the parent's console wins over one of its own.
  EXPECT_EQ(consoleSetupFor(true, false), ConsoleSetup::parentConsole);
  EXPECT_EQ(consoleSetupFor(false, true), ConsoleSetup::ownConsole);
  EXPECT_EQ(consoleSetupFor(false, false), ConsoleSetup::none);
}

}  // namespace
}  // namespace zelk
