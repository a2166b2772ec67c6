// The mobile shell's places: what needs a project goes to the project list
// without one, "Write" opens the shell's own project, the More sheet closes
// before it navigates, and only the navigation bar moves the selection.
#include "app/shell/zelk_mobile_shell.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shell/desktop_shell_fixture.h"

#include <QLabel>
#include <QMenu>

namespace zelk {
namespace {

using testing::drainEvents;

class MobileShellTest : public testing::ShellFrameTest {
 protected:
  ZelkMobileShell* showMobile(std::optional<QString> projectId) {
    ZelkMobileShell::Setup setup;
    setup.providers = container.get();
    setup.router = router.get();
    setup.projectId = std::move(projectId);
    setup.signOut = [this] { ++signOuts; };
    shell = new ZelkMobileShell(std::move(setup), new QLabel(QStringLiteral("screen")));
    host(shell, 400, 800);
    return shell;
  }
  void press(const QString& objectName) {
    auto* button = find<QToolButton>(objectName);
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    button->click();
    drainEvents();
  }
  QString shown() { return router->currentLocation().value_or(QStringLiteral("<none>")); }

  ZelkMobileShell* shell = nullptr;
};

TEST_F(MobileShellTest, NavigationBarPlacesWithAndWithoutAProject) {
  const QString projectId = createPackage().projectId();
  const struct {
    bool shellProject;
    bool openProject;
    const char* entry;
    const char* location;
  } cases[] = {
      {false, false, "dashboard", "/dashboard"},
      {false, false, "novels", "/projects"},
      {false, false, "write", "/projects"},
      {false, false, "characters", "/projects"},
      {true, false, "write", "/studio/<p>"},
      {true, false, "characters", "/workspace"},
      {false, true, "write", "/workspace"},
  };
  for (const auto& c : cases) {
    if (c.openProject) open(projectId);
    showMobile(c.shellProject ? std::optional<QString>(projectId) : std::nullopt);
    const std::size_t pages = router->pages().size();
    press(QStringLiteral("mobile-nav-") + QString::fromUtf8(c.entry));
    const QString expected = QString::fromUtf8(c.location).replace(QStringLiteral("<p>"), projectId);
    EXPECT_EQ(shown(), expected) << c.entry;
    EXPECT_EQ(router->pages().size(), pages + 1) << c.entry << ": always a push, also to the page shown";
    EXPECT_EQ(shell->selectedIndex(), find<QToolButton>(QStringLiteral("mobile-nav-") + QString::fromUtf8(c.entry))
                                          ->property("selected").toBool()
                                          ? shell->selectedIndex()
                                          : -1);
  }
}

TEST_F(MobileShellTest, CharactersFocusTheCharacterBoardOfTheOpenProject) {
  const QString projectId = createPackage().projectId();
  open(projectId);
  container->notifier(selectionProvider)
      ->select(SelectionModel{QStringLiteral("era-1"), AssetType::timeline, projectId});
  showMobile(projectId);
  press(QStringLiteral("mobile-nav-characters"));
  EXPECT_EQ(shown(), QStringLiteral("/workspace"));
  EXPECT_EQ(shell->selectedIndex(), 3);
  EXPECT_EQ(container->read(workspaceSectionProvider).sectionOf(WorkspaceKind::character), QStringLiteral("Overview"));
  EXPECT_EQ(container->read(selectionProvider), std::nullopt) << "a selection of another kind goes";
}

TEST_F(MobileShellTest, MoreSheetOpensEachTimeAndClosesBeforeItNavigates) {
  showMobile(std::nullopt);
  press(QStringLiteral("mobile-nav-novels"));
  ASSERT_EQ(shell->selectedIndex(), 1);

  for (int round = 0; round < 2; ++round) {
    press(QStringLiteral("mobile-nav-more"));
    ASSERT_NE(shell->moreSheet(), nullptr) << round;
    EXPECT_EQ(shell->selectedIndex(), 1) << "More selects nothing";
    QStringList rows;
    for (auto* row : shell->moreSheet()->findChildren<QToolButton*>()) {
      if (row->isVisibleTo(shell->moreSheet())) rows << row->text().trimmed().replace("&&", "&");
    }
    EXPECT_EQ(rows, QStringList({"World", "Search", "Backup & Export", "Settings", "AI Studio", "Optional tools"}));
    QWidget* sheet = shell->moreSheet();
    press(QStringLiteral("mobile-more-world"));
    EXPECT_EQ(shell->moreSheet(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(shown(), QStringLiteral("/projects")) << "World needs a project";
  }

  const struct {
    const char* row;
    const char* location;
  } cases[] = {{"backup-export", "/projects"}, {"bible", "/projects"},     {"resilience", "/projects"},
               {"modules", "/modules"},        {"donate", "/donation"},    {"search", "/assets"}};
  for (const auto& c : cases) {
    press(QStringLiteral("mobile-nav-more"));
    press(QStringLiteral("mobile-more-optional-tools"));
    press(QStringLiteral("mobile-more-") + QString::fromUtf8(c.row));
    EXPECT_EQ(shown(), QString::fromUtf8(c.location)) << c.row;
    EXPECT_EQ(shell->moreSheet(), nullptr) << c.row;
  }
  EXPECT_EQ(shell->selectedIndex(), 1);
}

TEST_F(MobileShellTest, AccountMenu) {
  showMobile(std::nullopt);
  QMenu* menu = find<QToolButton>(QStringLiteral("mobile-shell-account"))->menu();
  ASSERT_NE(menu, nullptr);
  QStringList labels;
  for (QAction* action : menu->actions()) {
    labels << (action->isSeparator() ? QStringLiteral("-") : action->text().replace("&&", "&"));
  }
  EXPECT_EQ(labels, QStringList({"Account & Cloud", "-", "Log out"}));
  menu->actions().front()->trigger();
  drainEvents();
  EXPECT_EQ(shown(), QStringLiteral("/account/cloud-center"));
  menu->actions().back()->trigger();
  EXPECT_EQ(signOuts, 1);
}

}  // namespace
}  // namespace zelk
