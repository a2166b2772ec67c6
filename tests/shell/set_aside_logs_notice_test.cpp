// The workspace tells of a log set aside beside the open project's database
// until the user dismisses it: the folder named, what the log holds, the
// folder shown, and after a dismissal the file is still there but the
// notice is gone, also at the next open.
#include "database/sql/database_log.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/workspace/presentation/set_aside_logs_notice.h"
#include "shell/set_aside_log_arrangement.h"
#include "shell/shell_fixture.h"
#include "support/async/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

class SetAsideLogsNoticeTest : public ShellTest {
 protected:
  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
  }
  void close() { blockingWait(container->notifier(projectSessionProvider)->closeProject()); }
};

TEST_F(SetAsideLogsNoticeTest, TellsOfTheSetAsideLogUntilDismissed) {
  const ProjectPackage package = createPackage();
  const QString databaseFile = package.databaseFile();
  {
    // Nothing listed: nothing shown.
    open(package.projectId());
    SetAsideLogsNotice notice(*container);
    EXPECT_TRUE(notice.isHidden());
    close();
  }
  QTemporaryDir scratch;
  bringInACopysLog(databaseFile, scratch.path());
  open(package.projectId());
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(databaseFile);
  ASSERT_EQ(listed.size(), 1u);

  SetAsideLogsNotice notice(*container);
  QStringList shownFolders;
  notice.setShowFolder([&shownFolders](const QString& folder) { shownFolders << folder; });
  ASSERT_FALSE(notice.isHidden());
  const QString message =
      withoutJoiners(notice.findChild<QLabel*>(QStringLiteral("set-aside-logs-message"))->text());
  const QString folder = QFileInfo(databaseFile).absolutePath();
  EXPECT_TRUE(message.contains(QStringLiteral("when the project was opened"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("not applied"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QFileInfo(listed.front().path).fileName())) << message.toStdString();
  EXPECT_TRUE(message.contains(folder)) << message.toStdString();

  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-show-folder"))->click();
  EXPECT_EQ(shownFolders, QStringList{folder});

  auto* details = notice.findChild<QLabel*>(QStringLiteral("set-aside-logs-details"));
  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-what"))->click();
  waitUntil([&] { return !details->isHidden(); });
  EXPECT_TRUE(details->text().contains(QStringLiteral("3 saved changes"))) << details->text().toStdString();
  EXPECT_TRUE(details->text().contains(QStringLiteral("last written "))) << details->text().toStdString();

  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-dismiss"))->click();
  EXPECT_TRUE(notice.isHidden());
  EXPECT_TRUE(QFileInfo::exists(listed.front().path)) << "dismissed, never deleted";
  close();
  open(package.projectId());
  SetAsideLogsNotice reopened(*container);
  EXPECT_TRUE(reopened.isHidden());
  close();
}

}  // namespace
}  // namespace zelk::testing
