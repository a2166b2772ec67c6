#include "core/platform/process_runner.h"
#include "support/async/blocking_wait.h"


namespace zelk {
namespace {

using testing::blockingWait;

TEST(ProcessRunner, ReportsExitCodeOutputAndUnstartablePrograms) {
  ProcessRunner& runner = ProcessRunner::system();
  const ProcessResult echoed =
      blockingWait(runner.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf out; exit 3")}));
  EXPECT_TRUE(echoed.started);
  EXPECT_EQ(echoed.exitCode, 3);
  EXPECT_EQ(echoed.standardOutput, QByteArray("out"));

  const ProcessResult missing = blockingWait(runner.run(QStringLiteral("/nonexistent/tool"), {}));
  EXPECT_FALSE(missing.started);
}

TEST(ProcessRunner, KillsAProgramThatOutlivesItsTimeLimit) {
  const auto runner = ProcessRunner::systemWithTimeLimit(std::chrono::milliseconds(200));
  const ProcessResult hung = blockingWait(runner->run(QStringLiteral("sleep"), {QStringLiteral("60")}));
  EXPECT_TRUE(hung.started);
  EXPECT_EQ(hung.exitCode, -1);
}

}  // namespace
}  // namespace zelk
