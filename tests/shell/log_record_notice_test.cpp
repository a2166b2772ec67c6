// The workspace says so while the record tying the open project's log to
// its database file cannot be written (its folder stops taking new files),
// with the system's reason, and stops once a later write of it succeeds.
#include "database/project/project_database.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/workspace/presentation/log_record_notice.h"
#include "shell/immutable_folder.h"
#include "shell/shell_fixture.h"
#include "support/async/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace zelk::testing {
namespace {

TEST_F(ShellTest, TellsOfALogRecordThatCannotBeWrittenUntilOneIs) {
  const ProjectPackage package = createPackage();
  std::shared_ptr<ProjectSession> session =
      blockingWait(container->notifier(projectSessionProvider)->openProject(package.projectId()));
  ProjectDatabase& database = session->database();
  database.setIdleLogFoldDelay(std::chrono::hours(1));
  database.execute(QStringLiteral("CREATE TABLE typed (words TEXT)"));
  database.foldLogNow();
  LogRecordNotice notice(*container);
  EXPECT_TRUE(notice.isHidden());

  ImmutableFolder folder(QFileInfo(package.databaseFile()).absolutePath());
  if (!folder.set()) GTEST_SKIP() << "chattr +i is not available here";
  database.execute(QStringLiteral("INSERT INTO typed VALUES ('one')"));
  // The fold names its next token first, and cannot.
  database.foldLogNow();
  ASSERT_TRUE(waitUntil([&] { return !notice.isHidden(); }));
  const QString message = withoutJoiners(notice.findChild<QLabel*>(QStringLiteral("log-record-message"))->text());
  EXPECT_TRUE(message.contains(QStringLiteral("could not be written"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("Operation not permitted"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("not folded"))) << message.toStdString();
  // Edits go on all the same, and the notice stays while the record fails.
  database.execute(QStringLiteral("INSERT INTO typed VALUES ('two')"));
  database.foldLogNow();
  EXPECT_FALSE(notice.isHidden());

  folder.lift();
  database.execute(QStringLiteral("INSERT INTO typed VALUES ('three')"));
  EXPECT_TRUE(waitUntil([&] { return notice.isHidden(); }));
  EXPECT_EQ(database.logRecordFailure(), QString());
}

// The open itself cannot write the record (a folder stands at its name):
// the notice is there from the open on, says what to check and where, with
// the system's reason, and can be dismissed while that failure lasts.
TEST_F(ShellTest, TellsOfALogRecordTheOpenCouldNotWriteAndCanBeDismissed) {
  const ProjectPackage package = createPackage();
  const QString record = package.databaseFile() + QStringLiteral(".log-owner");
  QFile::remove(record);
  ASSERT_TRUE(QDir().mkpath(record + QStringLiteral("/inside")));
  std::shared_ptr<ProjectSession> session =
      blockingWait(container->notifier(projectSessionProvider)->openProject(package.projectId()));
  ProjectDatabase& database = session->database();
  LogRecordNotice notice(*container);
  ASSERT_TRUE(waitUntil([&] { return !notice.isHidden(); }));
  const QString failure = database.logRecordFailure();
  ASSERT_FALSE(failure.isEmpty());
  const QString message = withoutJoiners(notice.findChild<QLabel*>(QStringLiteral("log-record-message"))->text());
  EXPECT_TRUE(message.contains(QStringLiteral("could not be written"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QFileInfo(package.databaseFile()).absolutePath())) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("free space"))) << message.toStdString();
  EXPECT_TRUE(message.contains(withoutJoiners(failure))) << message.toStdString();

  // Edits go on; dismissed, it stays away while the same failure lasts.
  database.execute(QStringLiteral("CREATE TABLE typed (words TEXT)"));
  auto* dismiss = notice.findChild<QPushButton*>(QStringLiteral("log-record-dismiss"));
  ASSERT_NE(dismiss, nullptr);
  dismiss->click();
  EXPECT_TRUE(notice.isHidden());
  database.execute(QStringLiteral("INSERT INTO typed VALUES ('one')"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(notice.isHidden());
}

}  // namespace
}  // namespace zelk::testing
