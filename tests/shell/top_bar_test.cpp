// The desktop top bar and the shell's navigation: menu keys to routes (with
// and without a project), back labels, the logo's width step and the menus
// that act on their own.
#include "app/modules/module_catalog.h"
#include "app/shell/shell_navigation.h"
#include "design_system/zelk_popup_placement.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "shell/desktop_shell_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

namespace zelk {
namespace {

using testing::drainEvents;

std::string text(const std::optional<QString>& value) { return value ? value->toStdString() : "<none>"; }

TEST(ShellNavigation, MenuKeysLeadToTheirRoutes) {
  const struct {
    const char* key;
    bool projectOpen;
    const char* location;
  } cases[] = {
      {"dashboard", false, "/dashboard"},
      {"novels", false, "/projects"},
      {"search", false, "/assets"},
      {"tasks", true, "/tasks"},
      {"ai-video-generator", false, "/ai/video-generator"},
      {"account-cloud", false, "/account/cloud-center"},
      {"keyboard-shortcuts", false, "/keyboard-shortcuts"},
      {"backup-export", true, "/project-backups"},
      {"backup-export", false, "/projects"},
      {"bible", true, "/bible"},
      {"bible", false, "/projects"},
      {"resilience", true, "/project-diagnostics"},
      {"resilience", false, "/projects"},
      {"donate", true, nullptr},
      {"logout", true, nullptr},
      {"characters", true, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<QString> expected =
        c.location != nullptr ? std::optional<QString>(QString::fromUtf8(c.location)) : std::nullopt;
    EXPECT_EQ(desktopNavigationLocation(QString::fromUtf8(c.key), c.projectOpen), expected)
        << c.key << (c.projectOpen ? " with a project" : " without a project");
  }
}

TEST(ShellNavigation, BackLabelsNameTheScreenLeft) {
  const ModuleCatalogEntry& module = moduleCatalog().front();
  const struct {
    QString location;
    std::optional<QString> label;
  } cases[] = {
      {QStringLiteral("/studio/p-1"), QStringLiteral("Studio")},
      {QStringLiteral("/studio/p-1?tab=2"), QStringLiteral("Studio")},
      {module.route, module.title},
      {module.route + QStringLiteral("?x=1"), module.title},
      {QStringLiteral("/projects/create"), QStringLiteral("New Project")},
      {QStringLiteral("/account/cloud-center?tab=sync"), QStringLiteral("Account & Cloud Center")},
      {QStringLiteral("/modules"), QStringLiteral("All Modules")},
      {QStringLiteral("/studio"), std::nullopt},
      {QStringLiteral("/tasks"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(navigationLabelFor(c.location)), text(c.label)) << c.location.toStdString();
  }
}

TEST(ZelkTopBarLayout, FullLogoFromItsWidthOn) {
  const struct {
    int available;
    bool full;
    int box;
  } cases[] = {{1499, false, 40}, {1500, true, 230}, {900, false, 40}};
  for (const auto& c : cases) {
    ZelkTopBar bar(ZelkTopBarInputs{});
    bar.resize(c.available + ZelkTopBar::kLeftInset + ZelkTopBar::kRightInset, 32);
    bar.show();
    drainEvents();
    EXPECT_EQ(bar.showsFullLogo(), c.full) << c.available;
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("top-bar-logo"))->width(), c.box) << c.available;
  }
}

// Where the destinations lack room the build label gives way first: while
// it shows, every destination is whole, and a wide bar shows it.
TEST(ZelkTopBarLayout, TheBuildLabelGivesWayBeforeTheDestinations) {
  for (const bool inProject : {false, true}) {
    for (const int width : {900, 1000, 1100, 1200, 1300, 1600}) {
      SCOPED_TRACE(std::to_string(width) + (inProject ? " in a project" : ""));
      ZelkTopBarInputs inputs;
      inputs.back = [] {};
      inputs.search = [] {};
      if (inProject) inputs.project = ProjectContextSummary{QStringLiteral("Lintang Senja di Pelabuhan Garam")};
      ZelkTopBar bar(std::move(inputs));
      bar.resize(width, 32);
      bar.show();
      drainEvents();
      auto* strip = bar.findChild<QScrollArea*>(QStringLiteral("top-bar-strip"));
      auto* build = bar.findChild<QLabel*>(QStringLiteral("top-bar-build"));
      ASSERT_NE(strip, nullptr);
      ASSERT_NE(build, nullptr);
      if (build->isVisible()) {
        EXPECT_LE(strip->widget()->sizeHint().width(), strip->viewport()->width());
      }
      if (width >= 1600) {
        EXPECT_TRUE(build->isVisible());
      }
    }
  }
  // Narrowed and widened again, one bar takes its label back.
  ZelkTopBarInputs inputs;
  inputs.project = ProjectContextSummary{QStringLiteral("Lintang Senja di Pelabuhan Garam")};
  ZelkTopBar bar(std::move(inputs));
  bar.resize(1600, 32);
  bar.show();
  drainEvents();
  auto* build = bar.findChild<QLabel*>(QStringLiteral("top-bar-build"));
  EXPECT_TRUE(build->isVisible());
  bar.resize(800, 32);
  drainEvents();
  EXPECT_FALSE(build->isVisible());
  bar.resize(1600, 32);
  drainEvents();
  EXPECT_TRUE(build->isVisible());
}

// The buttons that open a menu show that they do: taking the menu away
// changes how the button is drawn, in both themes.
TEST(ZelkTopBarLayout, MenuButtonsShowADropDownArrow) {
  for (const bool dark : {false, true}) {
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    ZelkTopBar bar(ZelkTopBarInputs{});
    bar.resize(1200, 32);
    bar.show();
    drainEvents();
    for (const char* name : {"top-bar-ai-studio", "top-bar-optional-tools", "top-bar-account"}) {
      auto* button = bar.findChild<QToolButton*>(QString::fromLatin1(name));
      ASSERT_NE(button, nullptr) << name;
      button->setFixedSize(button->size());
      const QImage withMenu = button->grab().toImage();
      QMenu* menu = button->menu();
      button->setMenu(nullptr);
      drainEvents();
      EXPECT_NE(button->grab().toImage(), withMenu) << (dark ? "dark " : "light ") << name;
      button->setMenu(menu);
    }
  }
  ZelkThemeContext::instance().reset();
}

class TopBarTest : public testing::ShellFrameTest {
 protected:
  QMenu* menuOf(const QString& button) { return find<QToolButton>(button)->menu(); }
  QAction* item(QMenu* menu, const QString& label) {
    for (QAction* action : menu->actions()) {
      if (QString(action->text()).replace("&&", "&") == label) return action;
    }
    ADD_FAILURE() << "no item " << label.toStdString();
    return nullptr;
  }
  QString backTooltip() {
    auto* back = find<QToolButton>(QStringLiteral("top-bar-back"));
    return back != nullptr ? back->toolTip() : QStringLiteral("<none>");
  }
};

TEST_F(TopBarTest, BackFollowsTheHistoryExceptOnTheTallBar) {
  history.record(QStringLiteral("/studio/p-1"));
  history.record(QStringLiteral("/dashboard"));
  showDesktop(new QLabel(QStringLiteral("screen")));
  EXPECT_EQ(backTooltip(), QStringLiteral("Back to Studio"));
  EXPECT_NE(find(QStringLiteral("top-bar-back-divider")), nullptr);

  history.record(QStringLiteral("/tasks"));
  drainEvents();
  EXPECT_EQ(backTooltip(), QStringLiteral("Back to Dashboard")) << "the bar follows the history";
  find<QToolButton>(QStringLiteral("top-bar-back"))->click();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/dashboard"));

  history.record(QStringLiteral("/unknown-place"));
  history.record(QStringLiteral("/tasks"));
  showDesktop(new QLabel(QStringLiteral("screen")));
  EXPECT_EQ(backTooltip(), QStringLiteral("Back"));

  showDesktop(new QLabel(QStringLiteral("screen")), 52);
  EXPECT_EQ(backTooltip(), QStringLiteral("<none>"));
  EXPECT_EQ(find(QStringLiteral("top-bar-back-divider")), nullptr);
}

TEST_F(TopBarTest, MenusSendTheirKeysAndActOnTheirOwnItems) {
  showDesktop(new QLabel(QStringLiteral("screen")));
  EXPECT_EQ(router->pages().size(), 1u);

  // Already shown: nothing is pushed.
  find<QToolButton>(QStringLiteral("top-bar-destination-dashboard"))->click();
  drainEvents();
  EXPECT_EQ(router->pages().size(), 1u);

  QMenu* tools = menuOf(QStringLiteral("top-bar-optional-tools"));
  QAction* header = tools->actions().front();
  EXPECT_EQ(header->text(), QStringLiteral("Optional tools"));
  EXPECT_FALSE(header->isEnabled());
  item(tools, QStringLiteral("Project Bible"))->trigger();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/projects")) << "no project is open";
  EXPECT_EQ(router->pages().size(), 2u);

  item(menuOf(QStringLiteral("top-bar-optional-tools")), QStringLiteral("Support"))->trigger();
  drainEvents();
  auto* dialog = window->findChild<QDialog*>(QStringLiteral("support-dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/projects")) << "support does not navigate";
  dialog->reject();

  item(menuOf(QStringLiteral("top-bar-ai-studio")), QStringLiteral("Image Generator"))->trigger();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/ai/image-generator"));

  item(menuOf(QStringLiteral("top-bar-account")), QStringLiteral("Log out"))->trigger();
  drainEvents();
  EXPECT_EQ(signOuts, 1);
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/ai/image-generator"));
}

TEST(PopupPlacement, APopupMovesAsLittleAsItMustToLieInsideItsWindow) {
  const QRect window(100, 50, 1280, 800);
  const QRect screen(0, 0, 1920, 1080);
  const struct {
    QRect wanted;
    QPoint placed;
    const char* what;
  } cases[] = {
      {QRect(400, 100, 200, 300), QPoint(400, 100), "inside: stays"},
      {QRect(1300, 82, 220, 250), QPoint(1160, 82), "past the right edge: moved left to it"},
      {QRect(40, 82, 220, 250), QPoint(100, 82), "past the left edge: moved right"},
      {QRect(500, 700, 220, 250), QPoint(500, 600), "past the bottom: moved up"},
      {QRect(1700, 82, 1400, 250), QPoint(520, 82), "wider than the window: inside the screen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placePopupInside(c.wanted, window, screen), QRect(c.placed, c.wanted.size())) << c.what;
  }
}

// The account menu at the right end of a 1280 by 800 window opens inside the
// window even where the screen has room beside it, and a click on its
// "Log out" item lands on that item and logs out.
TEST_F(TopBarTest, TheAccountMenuOpensInsideTheWindowAndItsLogOutTakesTheClick) {
  // As the application installs it.
  installPopupPlacement(QCoreApplication::instance());
  showDesktop(new QLabel(QStringLiteral("screen")), ZelkDesktopShell::kTopBarHeight, 1280);
  window->resize(1280, 800);
  // The screen reaches past the window's right edge.
  const QRect screen = window->screen()->availableGeometry();
  window->move(screen.left() + screen.width() - 1280 - 120, screen.top());
  drainEvents();
  auto* account = find<QToolButton>(QStringLiteral("top-bar-account"));
  QMenu* menu = account->menu();
  ASSERT_NE(menu, nullptr);
  QRect shownAt;
  QWidget* underPointer = nullptr;
  bool checked = false;
  QTimer::singleShot(0, menu, [&] {
    drainEvents();
    checked = true;
    shownAt = menu->geometry();
    QAction* logOut = item(menu, QStringLiteral("Log out"));
    const QPoint point = menu->actionGeometry(logOut).center();
    underPointer = QApplication::widgetAt(menu->mapToGlobal(point));
    QTest::mouseClick(menu, Qt::LeftButton, {}, point);
    // Whatever the click did, the menu's own loop ends here.
    if (menu->isVisible()) menu->close();
  });
  account->showMenu();
  drainEvents();
  ASSERT_TRUE(checked);
  EXPECT_TRUE(window->geometry().contains(shownAt)) << "menu at " << shownAt.x() << "," << shownAt.y() << " "
                                                    << shownAt.width() << "x" << shownAt.height();
  EXPECT_EQ(underPointer, menu);
  EXPECT_EQ(signOuts, 1);
}

// A menu of the bar stays open while the bar has reason to be rebuilt (the
// history moved, an editor's autosave stored its edit): a click on an item
// acts on that item and never reaches the button that lies beneath it. The
// rebuild follows once the menu has closed.
TEST_F(TopBarTest, AMenuOpenWhileTheBarChangesTakesTheClickOnItsItem) {
  installPopupPlacement(QCoreApplication::instance());
  const QString projectId = createPackage().projectId();
  const std::shared_ptr<ProjectSession> session = open(projectId);
  const struct {
    const char* button;
    const char* item;
    std::function<void()> change;
    std::function<bool()> acted;
  } cases[] = {
      {"top-bar-account", "Log out", [&] { history.record(QStringLiteral("/tasks")); },
       [&] { return signOuts == 1; }},
      {"top-bar-optional-tools", "Project Bible", [&] { session->unsavedEditsChanged(); },
       [&] { return router->currentLocation() == QStringLiteral("/bible"); }},
      {"top-bar-ai-studio", "Image Generator", [&] { history.record(QStringLiteral("/assets")); },
       [&] { return router->currentLocation() == QStringLiteral("/ai/image-generator"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    signOuts = 0;
    router->go(QStringLiteral("/dashboard"));
    // The screen under the bar is one wide button: whatever lies beneath a
    // menu item is part of it.
    auto* beneath = new QPushButton(QStringLiteral("beneath"));
    beneath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    int beneathClicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&beneathClicks] { ++beneathClicks; });
    showDesktop(beneath);
    auto* face = find<QToolButton>(QString::fromUtf8(c.button));
    QMenu* menu = face->menu();
    QWidget* under = nullptr;
    bool overBeneath = false;
    bool checked = false;
    // The window outlives the bar, whose menu the old shell let go mid-loop.
    QTimer::singleShot(0, window.get(), [&] {
      drainEvents();
      checked = true;
      const QPoint point = menu->mapToGlobal(menu->actionGeometry(item(menu, QString::fromUtf8(c.item))).center());
      overBeneath = beneath->rect().contains(beneath->mapFromGlobal(point));
      // The bar's reason to change arrives while the pointer moves to the item.
      c.change();
      drainEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      under = QApplication::widgetAt(point);
      if (under != nullptr) QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(point));
      if (QApplication::activePopupWidget() != nullptr) QApplication::activePopupWidget()->close();
    });
    face->showMenu();
    drainEvents();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(overBeneath) << "the item lies over the button";
    EXPECT_EQ(under, menu);
    EXPECT_EQ(beneathClicks, 0);
    EXPECT_TRUE(c.acted());
  }
  // The rebuild held back while the menu was open follows its close.
  ZelkDesktopShell* shell = showDesktop(new QLabel(QStringLiteral("screen")));
  const QPointer<ZelkTopBar> before = shell->topBar();
  QMenu* menu = find<QToolButton>(QStringLiteral("top-bar-account"))->menu();
  QTimer::singleShot(0, window.get(), [&] {
    drainEvents();
    history.record(QStringLiteral("/tasks"));
    drainEvents();
    EXPECT_EQ(shell->topBar(), before.data()) << "the bar waits while its menu is open";
    menu->close();
  });
  find<QToolButton>(QStringLiteral("top-bar-account"))->showMenu();
  drainEvents();
  EXPECT_NE(shell->topBar(), before.data()) << "and is rebuilt once the menu closed";
  EXPECT_TRUE(before.isNull());
}

}  // namespace
}  // namespace zelk
