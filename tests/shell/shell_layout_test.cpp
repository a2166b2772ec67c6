// The app shell picks the desktop shell from 1024 wide on and the mobile
// shell below, also when the window is resized across the boundary.
#include "app/shell/zelk_app_shell.h"
#include "shell/desktop_shell_fixture.h"

#include <QLabel>

namespace zelk {
namespace {

using testing::drainEvents;

class ShellLayoutTest : public testing::ShellFrameTest {
 protected:
  ZelkAppShell* showAppShell(int width) {
    auto* shell = new ZelkAppShell(
        *container, *router, [] { return new QLabel(QStringLiteral("screen")); }, [] {}, std::nullopt, &history);
    host(shell, width);
    return shell;
  }
};

TEST_F(ShellLayoutTest, WidthPicksTheShell) {
  const struct {
    int width;
    const char* shell;
  } cases[] = {{360, "mobile-shell"}, {1023, "mobile-shell"}, {1024, "desktop-shell"}, {1920, "desktop-shell"}};
  for (const auto& c : cases) {
    ZelkAppShell* shell = showAppShell(c.width);
    drainEvents();
    EXPECT_EQ(shell->currentPage()->objectName(), QString::fromUtf8(c.shell))
        << c.width << " shown " << shell->width() << " window " << window->width() << " min "
        << window->minimumSizeHint().width();
    EXPECT_NE(shell->currentPage()->findChild<QLabel*>(), nullptr) << "the screen sits inside, " << c.width;
  }

  // Resizing across the boundary swaps the shell around a new screen.
  ZelkAppShell* shell = showAppShell(1024);
  for (const auto& [width, expected] : {std::pair{1023, "mobile-shell"}, std::pair{1100, "desktop-shell"},
                                        std::pair{1024, "desktop-shell"}, std::pair{700, "mobile-shell"}}) {
    window->resize(width, 720);
    drainEvents();
    EXPECT_EQ(shell->currentPage()->objectName(), QString::fromUtf8(expected)) << width;
  }
}

}  // namespace
}  // namespace zelk
