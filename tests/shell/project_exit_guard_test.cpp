// Closing the main window closes the open project first; a failed close keeps
// the window open and is reported, and once the close has failed again the
// user may quit anyway.
#include "app/shell/project_exit_guard.h"
#include "core/diagnostics/error_hooks.h"
#include "shell/shell_fixture.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

class ProjectExitGuardTest : public testing::ShellTest {
 protected:
  ProjectExitGuardTest() {
    guard = new ProjectExitGuard(*container, new QWidget, &window);
    window.resize(800, 600);
    window.show();
    m_previousHook = setToolkitErrorHook([this](std::exception_ptr error, const QString&) {
      reported << errorText(error);
    });
  }
  ~ProjectExitGuardTest() override { setToolkitErrorHook(m_previousHook); }

  void openProject(const QString& id) { blockingWait(container->notifier(projectSessionProvider)->openProject(id)); }
  QDialog* question() { return window.findChild<QDialog*>("exit-guard-dialog"); }
  // Answers the question shown after a repeated failure.
  void answer(const char* button) {
    ASSERT_TRUE(waitUntil([&] { return question() != nullptr && question()->isVisible(); }));
    QTest::mouseClick(question()->findChild<QPushButton*>(button), Qt::LeftButton);
  }

  QWidget window;
  ProjectExitGuard* guard;
  QStringList reported;

 private:
  ErrorHook m_previousHook;
};

TEST_F(ProjectExitGuardTest, ClosesTheProjectOnceBeforeTheWindowCloses) {
  const auto package = createPackage();
  openProject(package.projectId());

  // Two requests while the close runs share it.
  auto first = guard->requestExit();
  auto second = guard->requestExit();
  EXPECT_TRUE(blockingWait(std::move(first)));
  EXPECT_TRUE(blockingWait(std::move(second)));
  EXPECT_EQ(cacheClears, 1);
  EXPECT_EQ(openProjectId(), std::nullopt);
  expectNoLocks(package);

  openProject(package.projectId());
  EXPECT_FALSE(window.close()) << "the window waits for the project";
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(openProjectId(), std::nullopt);
  EXPECT_EQ(cacheClears, 2);
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ProjectExitGuardTest, AFailedCloseKeepsTheWindowAndARepeatedOneAsks) {
  const auto package = createPackage();
  openProject(package.projectId());
  cacheClearFailures = 3;

  window.close();
  ASSERT_TRUE(waitUntil([&] { return guard->failedCloses() == 1; }));
  testing::drainEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(question(), nullptr) << "the first failure only cancels the exit";
  EXPECT_EQ(reported, QStringList({"StateError: cache clear failed"}));
  EXPECT_EQ(openProjectId(), package.projectId());

  window.close();
  answer("exit-guard-stay");
  ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
  testing::drainEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(guard->failedCloses(), 2);

  window.close();
  answer("exit-guard-quit");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(reported.size(), 3);
}

}  // namespace
}  // namespace zelk
