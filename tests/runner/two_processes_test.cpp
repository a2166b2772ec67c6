// The real program, twice: the first start loads a stand-in app library
// and runs; later starts hand their sign-in callback to it and end.
#include "core/auth/oauth_protocol_registration.h"
#include "core/platform/process_runner.h"
#include "support/async/blocking_wait.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {
namespace {

// The defaults describe a start that had to be killed: not finished, with code -1, which matches
// neither the 0 nor the 1 the tests expect. After a crash, finished is false as well, so check it
// before reading the code.
struct Exit {
  bool finished = false;
  int code = -1;
  QString errors;
};

// Google Test builds a new fixture for each test, so each gets its own install folder and its own
// runtime folder. An instance running in one test is therefore not met by the starts of another.
class TwoProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(m_install.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELK_RUNNER_PATH), program()));
    // A copy rather than the built file itself, because one test deletes and replaces data/app.so.
    // The program expects the library at this place relative to its own folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELK_FAKE_APP_PATH), m_install.filePath(QStringLiteral("data/app.so"))));
    ASSERT_TRUE(QDir().mkpath(m_runtime.path()));
  }

  QString program() const { return m_install.filePath(QStringLiteral("zelk_talvenor")); }

  // Takes a copy of the test's own environment at the moment of the call, so variables set through
  // ScopedEnvironment must be in place before it. Changes for a single process go into its
  // processEnvironment() afterwards, since a second call would overwrite them.
  void prepare(QProcess& process, const QString& log) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("ZELK_FAKE_APP_LOG"), log);
    process.setProcessEnvironment(environment);
    process.setProgram(program());
  }

  // Starts a first instance and waits until its app listens.
  void startFirst(QProcess& process, const QString& log, const QStringList& arguments = {}) const {
    // waitForStarted() tells only that the process exists. The log line tells that the app library
    // was loaded and has got as far as listening, which the hand-over tests rely on.
    prepare(process, log);
    process.setArguments(arguments);
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(logLines(log).contains(QStringLiteral("listening")), 60'000);
  }

  // Runs one start to its end and blocks meanwhile. These starts share later.log, so a test can
  // tell from the missing file that none of them ran the app.
  Exit runLater(const QStringList& arguments) const {
    QProcess process;
    prepare(process, m_install.filePath(QStringLiteral("later.log")));
    process.setArguments(arguments);
    process.start();
    // A guard against a start that hangs; never a measurement.
    if (!process.waitForFinished(60'000)) {
      // The second wait lets the killed process end before the QProcess is destroyed. The empty
      // result then carries the defaults of Exit.
      process.kill();
      process.waitForFinished();
      return {};
    }
    // exitCode() means something only after a normal exit, so the exit status goes into finished
    // beside it.
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // A file that does not exist yet gives an empty list, so callers can poll before the app has
  // written its first line. Empty parts are skipped, so the newline at the end adds no entry.
  static QStringList logLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // SIGKILL gives the program no chance to clean up, so whatever it keeps on disk stays behind for
  // the next start. The wait makes sure it is gone before the test goes on. Inside the class the
  // system call needs its leading colons, as this method hides it.
  static void kill(QProcess& process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished();
  }

  QTemporaryDir m_install;
  QTemporaryDir m_runtimeRoot;
  // Must stay below m_runtimeRoot: members are initialised in the order of their declaration, and
  // this one reads that path. The subfolder itself is made in SetUp.
  QDir m_runtime{m_runtimeRoot.filePath(QStringLiteral("runtime"))};
};

TEST_F(TwoProcessesTest, ALaterStartHandsItsUrlOverAndTheNextAfterAKillBecomesFirst) {
  const QString firstLog = m_install.filePath(QStringLiteral("first.log"));
  QProcess first;
  startFirst(first, firstLog);
  // One reading taken once the app listens, so the brand must have been shown by then, not merely
  // at some later time.
  const QStringList started = logLines(firstLog);
  EXPECT_TRUE(started.contains(QStringLiteral("brand shown"))) << started.join('|').toStdString();

  const QString url = QStringLiteral("ztalvenor://oauth/callback?code=c&state=s");
  const Exit handedOver = runLater({url});
  EXPECT_TRUE(handedOver.finished);
  EXPECT_EQ(handedOver.code, 0) << handedOver.errors.toStdString();
  // Exit code 0 speaks only for the sender. That the URL arrived shows in the first instance's
  // log, which another process writes in its own time, hence the polling.
  QTRY_VERIFY_WITH_TIMEOUT(logLines(firstLog).contains(QStringLiteral("url ") + url), 30'000);

  // With an instance running and no callback URL to hand over, a start has nothing to do: it must
  // end with 1 and say so.
  const Exit withoutUrl = runLater({QStringLiteral("--flag")});
  EXPECT_TRUE(withoutUrl.finished);
  EXPECT_EQ(withoutUrl.code, 1);
  EXPECT_TRUE(withoutUrl.errors.startsWith(QStringLiteral("zelk_talvenor: not started: ")))
      << withoutUrl.errors.toStdString();
  // That nothing more arrives cannot be polled for, so a wrongly forwarded argument gets a moment
  // to show up in the log.
  QTest::qWait(200);
  const QStringList lines = logLines(firstLog);
  // Comparing the whole filtered list asks for exactly one delivery with the text unchanged;
  // contains() would let a second one pass.
  EXPECT_EQ(lines.filter(QStringLiteral("url ")), QStringList{QStringLiteral("url ") + url});
  EXPECT_EQ(first.state(), QProcess::Running);
  // A later start never loaded the app, so it wrote nothing of its own.
  EXPECT_FALSE(QFile::exists(m_install.filePath(QStringLiteral("later.log"))));

  // The killed instance could not give up its place itself, so the next start has to recognise
  // that nobody holds it any more.
  kill(first);
  const QString nextLog = m_install.filePath(QStringLiteral("next.log"));
  QProcess next;
  {
    // Its first frame comes late, as on a busy machine, after the URL that
    // is handed to it.
    testing::ScopedEnvironment lateFrame;
    // Needed only while startFirst copies the environment for the new process, so the block can
    // end right after it.
    lateFrame.set("ZELK_FAKE_APP_FIRST_FRAME_MS", "1000");
    startFirst(next, nextLog, {url});
  }
  // The one argument on the command line must reach the app in two forms: as it was given, and
  // behind --oauth-callback=.
  EXPECT_TRUE(logLines(nextLog).contains(QStringLiteral("arg ") + url));
  EXPECT_TRUE(logLines(nextLog).contains(QStringLiteral("arg --oauth-callback=") + url));
  // The added parameter makes this URL differ from the one on the instance's own command line, so
  // the awaited log line can come only from the hand-over.
  const Exit toNext = runLater({url + QStringLiteral("&again=1")});
  EXPECT_EQ(toNext.code, 0) << toNext.errors.toStdString();
  QTRY_VERIFY_WITH_TIMEOUT(logLines(nextLog).contains(QStringLiteral("url ") + url + QStringLiteral("&again=1")),
                           30'000);
  // The first frame comes a little after the app listens: waited for, then
  // read as it was written.
  QTRY_VERIFY_WITH_TIMEOUT(!logLines(nextLog).filter(QStringLiteral("first frame")).isEmpty(), 30'000);
  EXPECT_EQ(logLines(nextLog).filter(QStringLiteral("first frame")), QStringList{QStringLiteral("first frame, brand hidden")});
  kill(next);
}

TEST_F(TwoProcessesTest, TheBrowsersCallbackReachesTheRunningInstanceThroughTheDesktopHandler) {
  // A user's home of its own, outside any recognised desktop, so the
  // registration and xdg-open work on the desktop entry and mimeapps.list
  // they find there.
  QTemporaryDir home;
  const QByteArray root = QFile::encodeName(home.path());
  testing::ScopedEnvironment environment;
  // Set before the registration and before any process starts, and kept to the end of the test, so
  // that the registration, xdg-open and the handler it runs share one home.
  environment.set("HOME", root)
      .set("XDG_CONFIG_HOME", root + "/config")
      .set("XDG_DATA_HOME", root + "/data")
      .set("XDG_CURRENT_DESKTOP", "X-Generic")
      .unset("XDG_CONFIG_DIRS")
      .unset("XDG_MENU_PREFIX");
  // xdg-open asks the handler only when it sees a display.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    environment.set("DISPLAY", ":0");
  }
  // Registers the copied program, and in the folder that XDG_DATA_HOME above leads to, so xdg-open
  // finds this entry and starts the copy.
  XdgOAuthProtocolRegistration registration(ProcessRunner::system(), program(), home.filePath("data/applications"));
  ASSERT_TRUE(testing::blockingWait(registration.ensureRegistered()));

  const QString firstLog = m_install.filePath(QStringLiteral("first.log"));
  QProcess first;
  startFirst(first, firstLog);

  const QString url = QStringLiteral("ztalvenor://oauth/callback?code=c1&state=s1");
  QProcess opener;
  prepare(opener, m_install.filePath(QStringLiteral("later.log")));
  // Has to follow prepare(), which sets the runner as the program. The environment from prepare()
  // stays, and through it the handler sees the same runtime folder as the first instance.
  opener.setProgram(QStringLiteral("xdg-open"));
  opener.setArguments({url});
  opener.start();
  // A guard against a start that hangs; never a measurement.
  ASSERT_TRUE(opener.waitForFinished(60'000));
  // The generic xdg-open runs the handler in the foreground and ends with
  // its status, so 0 here is the second start's own exit code.
  EXPECT_EQ(opener.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
  QTRY_VERIFY_WITH_TIMEOUT(!logLines(firstLog).filter(QStringLiteral("url ")).isEmpty(), 30'000);
  EXPECT_EQ(logLines(firstLog).filter(QStringLiteral("url ")), QStringList{QStringLiteral("url ") + url});
  EXPECT_EQ(first.state(), QProcess::Running);
  kill(first);
}

TEST_F(TwoProcessesTest, WithoutARuntimeFolderTheInstanceLivesInTheUsersHome) {
  // What another user could leave in the shared temporary folder under this
  // user's name; a start must not depend on it.
  QTemporaryDir shared;
  // The name carries the effective user id, and the permissions below come to 0707, so other users
  // may write there.
  const QString squatted = shared.filePath(QStringLiteral("zelk-talvenor-%1").arg(::geteuid()));
  ASSERT_TRUE(QDir().mkpath(squatted));
  ASSERT_TRUE(QFile::setPermissions(squatted, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
  QTemporaryDir home;
  testing::ScopedEnvironment environment;
  // TMPDIR leads to the folder prepared above, so a fallback to the temporary folder would meet
  // it. Without XDG_STATE_HOME the state folder is .local/state under HOME.
  environment.unset("XDG_RUNTIME_DIR")
      .unset("XDG_STATE_HOME")
      .set("TMPDIR", QFile::encodeName(shared.path()))
      .set("HOME", QFile::encodeName(home.path()));
  // Unsetting the variable in the test is not enough, because prepare() inserts it again for each
  // process. This has to run after prepare() and before the start.
  const auto withoutRuntime = [](QProcess& process) {
    QProcessEnvironment variables = process.processEnvironment();
    variables.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(variables);
  };

  const QString log = m_install.filePath(QStringLiteral("first.log"));
  QProcess first;
  prepare(first, log);
  withoutRuntime(first);
  first.start();
  ASSERT_TRUE(first.waitForStarted());
  // Also stops waiting when the program ends early, so the next line can show its error text
  // instead of the test sitting out the full minute.
  QTRY_VERIFY_WITH_TIMEOUT(logLines(log).contains(QStringLiteral("listening")) || first.state() != QProcess::Running,
                           60'000);
  ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
  const QString folder = home.filePath(QStringLiteral(".local/state/zelk-talvenor"));
  struct stat info {};
  // lstat does not follow a symbolic link, so a link in place of the folder would fail the
  // directory check below. The mask then leaves just the permission bits, which must be the
  // owner's alone.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/instance.lock")));

  QProcess later;
  prepare(later, m_install.filePath(QStringLiteral("later.log")));
  withoutRuntime(later);
  const QString url = QStringLiteral("ztalvenor://oauth/callback?code=c&state=s");
  later.setArguments({url});
  later.start();
  ASSERT_TRUE(later.waitForFinished(60'000));
  EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
  QTRY_VERIFY_WITH_TIMEOUT(logLines(log).contains(QStringLiteral("url ") + url), 30'000);
  kill(first);
}

TEST_F(TwoProcessesTest, AStartWithoutAUsableAppLibraryEndsWithAMessage) {
  const QString library = m_install.filePath(QStringLiteral("data/app.so"));
  struct Case {
    const char* label;
    QString replacement;  // empty: no library at all
    QString message;
  };
  const Case cases[] = {
      {"missing", QString(), QStringLiteral("the app library is missing: ") + library},
      {"not the app", QStringLiteral(ZELK_NO_ENTRY_APP_PATH),
       QStringLiteral("the app library ") + library + QStringLiteral(" has no entry 'zelk_app_main'")},
  };
  for (const Case& c : cases) {
    // QFile::copy does not overwrite, so the old library has to go first. For the first case the
    // removal is already the whole setup.
    QFile::remove(library);
    if (!c.replacement.isEmpty()) {
      ASSERT_TRUE(QFile::copy(c.replacement, library));
    }
    // No instance is running, so this start becomes the first and goes on to the library; its URL
    // is not handed to anyone.
    const Exit run = runLater({QStringLiteral("ztalvenor://oauth/callback?code=c")});
    EXPECT_TRUE(run.finished) << c.label;
    EXPECT_EQ(run.code, 1) << c.label;
    // The whole error output is compared, so an extra line would fail the test too.
    EXPECT_EQ(run.errors, QStringLiteral("zelk_talvenor: ") + c.message + QLatin1Char('\n')) << c.label;
  }
  // It gave the instance up: the next start with the app becomes first.
  QFile::remove(library);
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZELK_FAKE_APP_PATH), library));
  QProcess first;
  // Succeeds only if neither failed start above left the instance taken.
  startFirst(first, m_install.filePath(QStringLiteral("first.log")));
  kill(first);
}

TEST_F(TwoProcessesTest, TheAppQuittingEndsTheProgramWithItsCode) {
  const QString log = m_install.filePath(QStringLiteral("quit.log"));
  QProcess process;
  prepare(process, log);
  QProcessEnvironment environment = process.processEnvironment();
  // Goes into the process's own environment after prepare(). startFirst is not used, since this
  // app is meant to end by itself.
  environment.insert(QStringLiteral("ZELK_FAKE_APP_QUIT_MS"), QStringLiteral("300"));
  process.setProcessEnvironment(environment);
  process.start();
  ASSERT_TRUE(process.waitForFinished(60'000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // Shows that the app ran and quit, which exit code 0 alone would not tell.
  EXPECT_TRUE(logLines(log).contains(QStringLiteral("quit")));
}

}  // namespace
}  // namespace zelk
