// The workspace says so while the record tying the open project's log to
// its database file cannot be written (its folder stops taking new files),
// with the system's reason, and stops once a later write of it succeeds.
#include "database/project/project_database.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/workspace/presentation/log_record_notice.h"
#include "shell/immutable_folder.h"
#include "shell/shell_fixture.h"
#include "support/async/wait_until.h"

#include <QFileInfo>
#include <QLabel>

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

}  // namespace
}  // namespace zelk::testing
