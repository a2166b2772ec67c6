/*
 * Runs real programs to check how their ends are reported, then builds the browser launcher on the
 * same system runner. The launcher tests put a small script named xdg-open on PATH and compare the
 * launch result with how that script ends. Results arrive asynchronously, so each call is wrapped
 * in blockingWait.
 */
#include "core/platform/browser_launcher.h"
#include "core/platform/process_runner.h"
#include "support/async/blocking_wait.h"
#include "support/scoped_environment.h"
#include "support/temp_folders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>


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

  // A program that cannot start is reported in the result and not by an exception, so callers have
  // to look at `started` before the exit code.
  const ProcessResult missing = blockingWait(runner.run(QStringLiteral("/nonexistent/tool"), {}));
  EXPECT_FALSE(missing.started);
}

TEST(ProcessRunner, KillsAProgramThatOutlivesItsTimeLimit) {
  const auto runner = ProcessRunner::systemWithTimeLimit(std::chrono::milliseconds(200));
  const ProcessResult hung = blockingWait(runner->run(QStringLiteral("sleep"), {QStringLiteral("60")}));
  EXPECT_TRUE(hung.started);
  // A killed program has no exit code of its own; -1 stands in, while `started` stays true.
  EXPECT_EQ(hung.exitCode, -1);
}

TEST(ProcessRunner, ADetachedLaunchFailsOnlyWhenItCannotStartOrFailsAtOnce) {
  const struct {
    const char* label;
    QString program;
    QStringList arguments;
    bool launched;
  } cases[] = {
      {"missing", QStringLiteral("/nonexistent/tool"), {}, false},
      {"ends with a failure", QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, false},
      {"killed", QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, false},
      {"ends well", QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blockingWait(ProcessRunner::system().launchDetached(c.program, c.arguments)), c.launched) << c.label;
  }
}

// xdg-open stand-ins on PATH; the one that waits for its browser writes its
// process id first.
class BrowserLauncherTest : public ::testing::Test {
 protected:
  // PATH holds nothing but the temporary folder, so a real xdg-open cannot be found. Scripts
  // therefore have to name other programs in full, as /bin/sleep below.
  void SetUp() override { m_environment.set("PATH", QFile::encodeName(m_bin.path())); }

  void opener(const QByteArray& script) {
    const QString path = m_bin.filePath(QStringLiteral("xdg-open"));
    testing::writeTextFile(path, "#!/bin/sh\n" + script + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // The state letter of /proc/<pid>/stat: a zombie ('Z') has ended.
  static char processState(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return '\0';
    const QByteArray stat = file.readAll();
    // The program name stands in parentheses and may itself contain one, so the last is searched
    // for. In "12 (sh) S 1" it is at index 6 and the state at 8.
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || close + 2 >= stat.size() ? '\0' : stat[close + 2];
  }

  QTemporaryDir m_bin;
  testing::ScopedEnvironment m_environment;
  XdgBrowserLauncher m_launcher{ProcessRunner::system()};
  const QUrl m_page{QStringLiteral("https://accounts.example/authorize?state=s")};
};

TEST_F(BrowserLauncherTest, AnOpenerStillWaitingForTheBrowserHasOpenedItAndKeepsRunning) {
  const QString pidFile = m_bin.filePath(QStringLiteral("opener.pid"));
  // exec keeps the process id, so the number written by the shell is that of the sleep, and the
  // signal sent later reaches it.
  opener("echo $$ > '" + QFile::encodeName(pidFile) + "'; exec /bin/sleep 60");
  EXPECT_TRUE(blockingWait(m_launcher.launch(m_page)));
  const qint64 pid = testing::readTextFile(pidFile).trimmed().toLongLong();
  ASSERT_GT(pid, 0);
  const char state = processState(pid);
  EXPECT_TRUE(state != '\0' && state != 'Z') << state;
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  // Once ended it is collected, not left as a zombie.
  QTRY_VERIFY_WITH_TIMEOUT(processState(pid) == '\0', 30'000);
}

TEST_F(BrowserLauncherTest, AnOpenerThatFailsOrIsMissingHasNotOpenedTheBrowser) {
  const struct {
    const char* label;
    QByteArray script;  // empty: no xdg-open at all
    QUrl url;
    bool launched;
  } cases[] = {
      {"opened and ended", "exit 0", m_page, true},
      {"no handler", "exit 4", m_page, false},
      {"missing", "", m_page, false},
      {"not an HTTPS address", "exit 0", QUrl(QStringLiteral("file:///etc/passwd")), false},
  };
  for (const auto& c : cases) {
    // Removes the previous case's script, so that an empty one really leaves no xdg-open to find.
    QFile::remove(m_bin.filePath(QStringLiteral("xdg-open")));
    if (!c.script.isEmpty()) opener(c.script);
    EXPECT_EQ(blockingWait(m_launcher.launch(c.url)), c.launched) << c.label;
  }
}

}  // namespace
}  // namespace zelk
