// Failures of work launched for the user reach the window's notices; a read
// cut short because its project closed is no failure and says nothing.
#include "core/async/launch_action.h"
#include "core/errors.h"
#include "database/sql/database.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "support/async/wait_until.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;

QCoro::Task<void> statementOn(sql::Database* database, QString sql) {
  database->query(sql);
  co_return;
}

QCoro::Task<void> transactionOn(sql::Database* database) {
  database->transaction([&] {});
  co_return;
}

struct ClosedCase {
  const char* name;
  const char* sql;  // none: a transaction
  bool told;
};
void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class ClosedDatabaseActionTest : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDatabaseActionTest, OnlyWhatWouldHaveWrittenIsTold) {
  QTemporaryDir folder;
  sql::Database database(folder.path() + "/project.db");
  database.execute(QStringLiteral("CREATE TABLE beats (id INTEGER PRIMARY KEY, text TEXT)"));
  database.close();
  std::vector<QString> handed;
  const async::UnhandledErrorHook previous =
      async::setUnhandledErrorHook([&](std::exception_ptr error) { handed.push_back(async::describeException(error)); });

  QWidget window;
  auto* notices = new NoticeHost(&window);
  auto* anchor = new QWidget(&window);
  const ClosedCase& c = GetParam();
  async::launchAction(anchor, QStringLiteral("Muat referensi cepat"),
                      c.sql != nullptr ? statementOn(&database, QString::fromUtf8(c.sql)) : transactionOn(&database));
  drainEvents();
  async::setUnhandledErrorHook(previous);

  const QString shown =
      notices->current() != nullptr ? notices->current()->findChild<QLabel*>()->text() : QString();
  if (c.told) {
    EXPECT_EQ(shown, "Muat referensi cepat failed: The database is closed: " + folder.path() + "/project.db");
    EXPECT_EQ(handed.size(), 1u);
  } else {
    EXPECT_EQ(shown, QString());
    EXPECT_TRUE(handed.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ClosedDatabaseActionTest,
    ::testing::Values(ClosedCase{"Query", "SELECT id, text FROM beats", false},
                      ClosedCase{"IndentedLowerCaseQuery", "\n  select count(*) from beats", false},
                      ClosedCase{"ReadingPragma", "PRAGMA user_version", false},
                      ClosedCase{"Insert", "INSERT INTO beats (text) VALUES ('kept')", true},
                      ClosedCase{"SettingPragma", "PRAGMA user_version = 3", true},
                      ClosedCase{"Transaction", nullptr, true}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk
