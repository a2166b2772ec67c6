/*
 * Checks how the app registers itself as the handler of its callback scheme, on Linux through a
 * desktop entry and xdg-mime, and on Windows through reg.exe. A fake process runner records each
 * command and answers from a lambda, so no real tool runs and the system's settings stay
 * untouched. Both registrations query first and repair only what is missing or stale, so the tests
 * compare the number and order of calls as well as the result. Desktop entries are real files in
 * temporary folders.
 */
#include "core/auth/oauth_protocol_registration.h"
#include "support/async/blocking_wait.h"
#include "support/fake_process_runner.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "support/temp_folders.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::FakeProcessRunner;

TEST(XdgSchemeRegistration, WritesTheDesktopEntryOnceAndMakesItTheDefault) {
  QTemporaryDir applications;
  FakeProcessRunner runner;
  QString defaultHandler;
  // Plays xdg-mime with a memory: "default" stores the entry's name and later queries report it.
  // The first query therefore finds no handler, and the one after registration finds the right
  // one.
  runner.respond = [&defaultHandler](const QString&, const QStringList& arguments) {
    if (arguments.value(0) == "default") defaultHandler = arguments.value(1);
    return ProcessResult{true, 0, defaultHandler.toUtf8() + "\n"};
  };
  XdgOAuthProtocolRegistration registration(runner, "/opt/zelk talvenor/zelk_talvenor", applications.path());

  EXPECT_TRUE(blockingWait(registration.ensureRegistered()));
  const QString file = applications.path() + "/zelk-talvenor-oauth.desktop";
  EXPECT_EQ(testing::readTextFile(file),
            "[Desktop Entry]\nType=Application\nName=Zelk Talvenor Studio OAuth Callback\n"
            "Exec=\"/opt/zelk talvenor/zelk_talvenor\" %u\nNoDisplay=true\nTerminal=false\n"
            "MimeType=x-scheme-handler/ztalvenor;\n");
  // One query and one "default" call: success is taken from the exit code, with no second query to
  // confirm it.
  ASSERT_EQ(runner.calls.size(), 2);
  EXPECT_EQ(runner.calls[0].program, "xdg-mime");
  EXPECT_EQ(runner.calls[0].arguments, (QStringList{"query", "default", "x-scheme-handler/ztalvenor"}));
  EXPECT_EQ(runner.calls[1].arguments,
            (QStringList{"default", "zelk-talvenor-oauth.desktop", "x-scheme-handler/ztalvenor"}));

  // In place: one query, nothing written.
  runner.calls.clear();
  EXPECT_TRUE(blockingWait(registration.ensureRegistered()));
  EXPECT_EQ(runner.calls.size(), 1);

  // The program moved: the entry is rewritten.
  XdgOAuthProtocolRegistration moved(runner, "/home/ana/bin/zelk_talvenor", applications.path());
  EXPECT_TRUE(blockingWait(moved.ensureRegistered()));
  EXPECT_TRUE(testing::readTextFile(file).contains("Exec=/home/ana/bin/zelk_talvenor %u\n"));
}

// Written at each start where it is missing or stale; on a slow disk the
// entry's flush waits on a worker, never on the window's thread.
TEST(XdgSchemeRegistration, TheEntryIsWrittenWithNoFlushOnTheWindowsThread) {
  QTemporaryDir home;
  // Neither folder level exists yet, so the first case also needs the path created.
  const QString applications = home.path() + "/share/applications";
  FakeProcessRunner runner;
  runner.respond = [](const QString&, const QStringList&) { return ProcessResult{true, 0, {}}; };
  const QString file = applications + "/zelk-talvenor-oauth.desktop";
  const struct {
    const char* name;
    QByteArray before;
  } cases[] = {{"missing, its folder too", {}}, {"pointing elsewhere", "[Desktop Entry]\nExec=/old/place %u\n"}};
  testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case starts with no file; the second replaces the entry that the first one left
    // with a stale one.
    if (!c.before.isEmpty()) testing::writeTextFile(file, c.before);
    XdgOAuthProtocolRegistration registration(runner, "/opt/zelk_talvenor", applications);
    EXPECT_TRUE(blockingWait(registration.ensureRegistered()));
    EXPECT_EQ(testing::readTextFile(file), XdgOAuthProtocolRegistration::desktopEntryFor("/opt/zelk_talvenor"));
  }
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
}

// Two layers of escaping apply inside quotes. A double quote in the path becomes \" for the Exec
// quoting, and then \\" because the entry's string values escape backslashes too; a single
// backslash ends up as four. A percent sign is doubled whether or not the path is quoted, since a
// lone one would start a field code such as %u.
TEST(XdgSchemeRegistration, TheExecLinePassesTheAddressAloneAndQuotesOnlyWhatNeedsIt) {
  const struct {
    QString path;
    QString exec;
  } cases[] = {
      {"/opt/zelk_talvenor/zelk_talvenor", "Exec=/opt/zelk_talvenor/zelk_talvenor %u\n"},
      {"/opt/100%/zelk_talvenor", "Exec=/opt/100%%/zelk_talvenor %u\n"},
      {"/opt/it's/zelk_talvenor", "Exec=\"/opt/it's/zelk_talvenor\" %u\n"},
      {"/opt/a;b/zelk_talvenor", "Exec=\"/opt/a;b/zelk_talvenor\" %u\n"},
      {R"(/a"b/$c`d\e%f)", R"(Exec="/a\\"b/\\$c\\`d\\\\e%%f" %u)" "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(QString::fromUtf8(XdgOAuthProtocolRegistration::desktopEntryFor(c.path)).contains(c.exec))
        << c.path.toStdString() << "\n" << XdgOAuthProtocolRegistration::desktopEntryFor(c.path).toStdString();
  }
}

TEST(XdgSchemeRegistration, AMissingOrFailingToolMeansNotRegistered) {
  QTemporaryDir applications;
  FakeProcessRunner runner;
  // The tool can't be started. The query comes first, so the attempt ends after one call and no
  // entry is left on disk.
  runner.respond = [](const QString&, const QStringList&) { return ProcessResult{false, -1, {}}; };
  XdgOAuthProtocolRegistration registration(runner, "/opt/zelk_talvenor", applications.path());
  EXPECT_FALSE(blockingWait(registration.ensureRegistered()));
  EXPECT_EQ(runner.calls.size(), 1);
  EXPECT_FALSE(QFile::exists(applications.path() + "/zelk-talvenor-oauth.desktop"));

  runner.respond = [](const QString&, const QStringList& arguments) {
    // Now the query runs but names no handler, and setting the default exits with 4, which must
    // also count as not registered.
    return ProcessResult{true, arguments.value(0) == "default" ? 4 : 0, {}};
  };
  EXPECT_FALSE(blockingWait(registration.ensureRegistered()));
}

TEST(WindowsSchemeRegistration, ChecksWithRegExeAndRepairsInOrder) {
  const QString path = R"(C:\Apps\zelk_talvenor.exe)";
  // Both parts are quoted, so a program path or an address containing spaces stays one argument.
  EXPECT_EQ(WindowsOAuthProtocolRegistration::commandFor(path), R"("C:\Apps\zelk_talvenor.exe" "%1")");
  struct Case {
    const char* name;
    int queryExit;
    QByteArray queryOutput;
    bool started;
    int failingWrite;  // 1-based; 0 for none
    bool result;
    int calls;
  };
  // The query's output has the value's name and type ahead of the command, so the check must find
  // the command within the line.
  const QByteArray current = R"(    (Default)    REG_SZ    "C:\Apps\zelk_talvenor.exe" "%1")";
  // Four calls are the query and three writes. A path differing only in letter case is treated as
  // stale and rewritten. A query that exits with 1 leads to a repair, but one that never started
  // ends the attempt at once.
  const std::vector<Case> cases{
      {"in place", 0, current, true, 0, true, 1},
      {"another copy", 0, R"("D:\Old\zelk_talvenor.exe" "%1")", true, 0, true, 4},
      {"other letter case", 0, R"("c:\apps\zelk_talvenor.exe" "%1")", true, 0, true, 4},
      {"missing", 1, "", true, 0, true, 4},
      {"no reg.exe", 1, "", false, 0, false, 1},
      {"second write fails", 1, "", true, 2, false, 3},
  };
  for (const Case& c : cases) {
    FakeProcessRunner runner;
    runner.respond = [&c, &runner](const QString&, const QStringList&) {
      // The runner has already recorded the current call when this runs, so the query sees 1. With
      // `failingWrite` at 2, the third call gives 3 - 1 == 2 and fails, and no third write
      // follows.
      const int call = runner.calls.size();
      if (call == 1) return ProcessResult{c.started, c.queryExit, c.queryOutput};
      return ProcessResult{true, call - 1 == c.failingWrite ? 1 : 0, {}};
    };
    WindowsOAuthProtocolRegistration registration(runner, path);
    EXPECT_EQ(blockingWait(registration.ensureRegistered()), c.result) << c.name;
    // Stops the test on a wrong count, because the checks below index into the calls.
    ASSERT_EQ(runner.calls.size(), c.calls) << c.name;
    EXPECT_EQ(runner.calls[0].arguments,
              (QStringList{"query", R"(HKCU\Software\Classes\ztalvenor\shell\open\command)", "/ve"}));
    // Call 0 is the query, so call `i` is matched with write command `i - 1`.
    for (int i = 1; i < c.calls; ++i) {
      EXPECT_EQ(runner.calls[i].program, "reg.exe");
      EXPECT_EQ(runner.calls[i].arguments, WindowsOAuthProtocolRegistration::commandsFor(path)[i - 1]) << c.name;
    }
  }
  // Windows treats the key as a URL scheme only if a "URL Protocol" value exists, even an empty
  // one. With /f, reg.exe overwrites without asking for confirmation.
  EXPECT_EQ(WindowsOAuthProtocolRegistration::commandsFor(path)[1],
            (QStringList{"add", R"(HKCU\Software\Classes\ztalvenor)", "/v", "URL Protocol", "/d", "", "/f"}));
}

}  // namespace
}  // namespace zelk
