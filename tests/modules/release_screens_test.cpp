// The release screens: the flags their buttons switch, kept by the container
// across visits, and the side panel of the publishing pages.
#include "core/state/provider_container.h"
#include "features/release/application/release_controller.h"
#include "features/release/presentation/public_project_page_screen.h"
#include "features/release/presentation/publishing_dashboard_screen.h"
#include "features/release/presentation/publishing_workspace_screen.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zelk {
namespace {

// Presses buttons, each on a screen opened afresh when the name says so.
void pressOn(ProviderContainer& providers, const QStringList& presses) {
  // Holds one screen at a time, and each press replaces it. The new screen is built before reset
  // destroys the old one, and the last one goes when the function returns. A flag that carries
  // over from one press to the next must therefore live in the container, not in a widget.
  std::unique_ptr<QWidget> screen;
  for (const QString& press : presses) {
    // "new" is pressed on the dashboard, any other name on the public project page. The cast gives
    // both branches of the conditional a common pointer type, without which it would not compile.
    const bool dashboard = press == QLatin1String("new");
    screen.reset(dashboard ? static_cast<QWidget*>(new PublishingDashboardScreen(providers))
                           : new PublicProjectPageScreen(providers));
    auto* button = screen->findChild<QPushButton*>(QStringLiteral("release-") + press);
    // A failed ASSERT leaves this function only. The calling test goes on to its own expectations.
    ASSERT_NE(button, nullptr) << press.toStdString();
    button->click();
  }
}

// Follow and watch are toggles: three presses of watch go true, false, true, while two presses of
// follow end at false. The last case moves between both kinds of screen and must leave the other
// two flags alone.
TEST(ReleaseScreensTest, ButtonsSwitchTheFlagsWhichOutliveTheScreens) {
  struct Case {
    const char* label;
    QStringList presses;
    bool publishing;
    bool following;
    bool watching;
  };
  const std::vector<Case> cases{
      {"follow once", {"follow"}, false, true, false},
      {"follow twice", {"follow", "follow"}, false, false, false},
      {"watch twice", {"watch", "watch"}, false, false, false},
      {"watch three times", {"watch", "watch", "watch"}, false, false, true},
      {"play and new release again and again", {"play", "new", "play", "new", "new"}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A container per case, so flags switched in one case cannot leak into the next.
    ProviderContainer providers;
    pressOn(providers, c.presses);
    // Read after pressOn has destroyed its last screen, so the state is seen without any widget
    // alive.
    const ReleaseState state = providers.read(releaseProvider);
    EXPECT_EQ(state.isPublishing, c.publishing);
    EXPECT_EQ(state.isFollowing, c.following);
    EXPECT_EQ(state.isWatching, c.watching);
    // Pressing "new" switches a flag but adds no release to the list.
    EXPECT_TRUE(state.releases.isEmpty());
  }
}

// Widths 900 and 899 pin the limit from both sides: 900 itself still counts as wide.
TEST(ReleaseScreensTest, PublishingPagesShowTheSidePanelFrom900Wide) {
  struct Case {
    const char* label;
    std::function<QWidget*(ProviderContainer&)> make;
    int width;
    bool wide;
  };
  const auto dashboard = [](ProviderContainer& providers) { return new PublishingDashboardScreen(providers); };
  const auto workspace = [](ProviderContainer& providers) { return new PublishingWorkspaceScreen(providers); };
  const std::vector<Case> cases{
      {"dashboard 900", dashboard, 900, true},
      {"dashboard 899", dashboard, 899, false},
      {"workspace 900", workspace, 900, true},
      {"workspace 899", workspace, 899, false},
  };
  // One container serves all the cases, because no button is pressed and the test looks at layout
  // alone.
  ProviderContainer providers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<QWidget> screen(c.make(providers));
    screen->resize(c.width, 600);
    screen->show();
    // Lets pending show, resize and layout events run before anything is measured.
    QCoreApplication::processEvents();
    auto* body = screen->findChild<SidePanelLayout*>();
    ASSERT_NE(body, nullptr);
    // The body must span the whole window. If margins took some pixels, a 900 wide window would
    // give a narrower body and the limit would be tested at the wrong width.
    EXPECT_EQ(body->width(), c.width);
    EXPECT_EQ(body->isWide(), c.wide);
    // findChild also finds hidden widgets, so a null result means the panel is absent from the
    // tree, not merely hidden.
    QWidget* panel = screen->findChild<QWidget*>(QStringLiteral("side-panel"));
    EXPECT_EQ(panel != nullptr, c.wide);
    if (panel != nullptr) {
      EXPECT_EQ(panel->width(), 200);
    }
    // The navigation must be there on both sides of the limit.
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("release-navigation")), nullptr);
  }
}

}  // namespace
}  // namespace zelk
