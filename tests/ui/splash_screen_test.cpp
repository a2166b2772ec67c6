#include "app/splash/splash_screen.h"
#include "fake_splash_timer_source.h"

#include <QPointer>

namespace zelk {
namespace {

using testing::FakeSplashTimerSource;

TEST(SplashScreen, FinishesOnceWhenItsTimeIsUp) {
  FakeSplashTimerSource timers;
  int finished = 0;
  SplashScreen splash([&] { ++finished; }, SplashScreen::kDefaultDurationMs, &timers);
  ASSERT_EQ(timers.started.size(), 1u);
  EXPECT_EQ(timers.started[0]->milliseconds, 2200);
  EXPECT_EQ(finished, 0);

  // Showing, resizing and repainting do not start the time again.
  splash.resize(800, 600);
  splash.show();
  splash.resize(1024, 768);
  splash.repaint();
  EXPECT_EQ(timers.started.size(), 1u);

  timers.fire();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(splash.isFinished());
  timers.fire();
  EXPECT_EQ(finished, 1);
}

TEST(SplashScreen, LeavingEarlyNeverCallsTheAction) {
  FakeSplashTimerSource timers;
  int finished = 0;
  auto splash = std::make_unique<SplashScreen>([&] { ++finished; }, 2200, &timers);
  splash.reset();
  EXPECT_TRUE(timers.started[0]->cancelled);
  timers.fire();
  EXPECT_EQ(finished, 0);
}

TEST(SplashScreen, ActionMayDestroyTheScreen) {
  // The router leaves the splash from inside the action.
  FakeSplashTimerSource timers;
  int finished = 0;
  SplashScreen* splash = nullptr;
  splash = new SplashScreen(
      [&] {
        ++finished;
        delete splash;
      },
      2200, &timers);
  QPointer<SplashScreen> guard(splash);
  timers.fire();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(guard.isNull());
}

TEST(SplashScreen, StageFollowsTheWindowSize) {
  FakeSplashTimerSource timers;
  SplashScreen splash(nullptr, 2200, &timers);
  struct Case {
    QSize window;
    bool compact;
    QSizeF stage;
    double logo;
  };
  const Case cases[] = {
      // compact: 0.98 of the width, 0.68 of the height; logo min(0.39 w, 0.45 h)
      {{599, 800}, true, {587.02, 544.0}, 228.9378},
      // normal: 0.88 of the width, 0.72 of the height; logo min(0.34 w, 0.48 h)
      {{600, 800}, false, {528.0, 560.0}, 179.52},
      {{1280, 720}, false, {820.0, 518.4}, 248.832},
      // never larger than 820 by 560
      {{3840, 2160}, false, {820.0, 560.0}, 268.8},
  };
  for (const Case& c : cases) {
    splash.resize(c.window);
    const QRectF stage = splash.stageRect();
    const std::string label = std::to_string(c.window.width()) + "x" + std::to_string(c.window.height());
    EXPECT_EQ(splash.isCompact(), c.compact) << label;
    EXPECT_NEAR(stage.width(), c.stage.width(), 0.01) << label;
    EXPECT_NEAR(stage.height(), c.stage.height(), 0.01) << label;
    EXPECT_NEAR(stage.center().x(), c.window.width() / 2.0, 0.01) << label;
    EXPECT_NEAR(splash.logoRect().width(), c.logo, 0.01) << label;
    EXPECT_EQ(splash.logoRect().center(), stage.center()) << label;
    // The stage is centred in the height above the copy, which ends 18 or
    // 28 above the bottom.
    const QRectF copy = splash.copyRect();
    EXPECT_NEAR(copy.bottom(), c.window.height() - (c.compact ? 18 : 28), 0.01) << label;
    EXPECT_NEAR(stage.center().y(), copy.top() / 2, 0.01) << label;
  }
  QWidget* logo = splash.findChild<QWidget*>(QStringLiteral("splashLogo"));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->accessibleName(), QStringLiteral("Zelk Talvenor Studio logo"));
}

}  // namespace
}  // namespace zelk
