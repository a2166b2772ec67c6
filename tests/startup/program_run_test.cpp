// The program as a user starts it, offscreen with a fresh HOME: what the
// window shows per start-up mode, the exit code when the window closes or the
// configuration is reset, and the counter it leaves behind.
#include "support/temp_folders.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

struct ProgramRun {
  bool exitedNormally = false;
  int exitCode = -1;
  QString shown;
  std::optional<QString> counter;
};

ProgramRun runProgram(const QString& script, const QString& waitFor, const std::optional<QString>& counterBefore) {
  QTemporaryDir home;
  const QString stateFolder = home.filePath("data/ZelkTalvenor/state");
  if (counterBefore) testing::writeTextFile(stateFolder + "/startup.json", counterBefore->toUtf8());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    environment.remove(name);
  }
  environment.insert("HOME", home.path());
  environment.insert("XDG_DATA_HOME", home.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("LD_PRELOAD", ZELK_WINDOW_SCRIPT_SHIM);
  // The preloaded script comes before the sanitizer's runtime.
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  environment.insert("ZELK_WINDOW_SCRIPT", script);
  environment.insert("ZELK_WINDOW_WAIT_FOR", waitFor);
  environment.insert("ZELK_WINDOW_REPORT", home.filePath("shown.txt"));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ZELK_RUNNER_PATH), {});
  // A guard against a window that never reaches the expected screen; never a
  // measurement.
  if (!process.waitForFinished(120'000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  ProgramRun run{process.exitStatus() == QProcess::NormalExit, process.exitCode(), {}, std::nullopt};
  run.shown = QString::fromUtf8(testing::readTextFile(home.filePath("shown.txt")));
  if (QFile::exists(stateFolder + "/startup.json")) run.counter = testing::readTextFile(stateFolder + "/startup.json");
  return run;
}

TEST(ProgramRun, ShowsTheScreenOfEachModeAndEndsCleanly) {
  struct Case {
    const char* name;
    std::optional<QString> counterBefore;
    QString script;
    QString waitFor;
    QString shown;
    std::optional<QString> counterAfter;
  };
  const std::vector<Case> cases = {
      {"fresh HOME", std::nullopt, "close", "dashboard-hero-eyebrow", "dashboard-hero-eyebrow=Writing desk\n",
       "{\"consecutiveFailures\":0}"},
      {"one failed start", "{\"consecutiveFailures\":1}", "close", "recovery-title", "recovery-title=Safe Mode\n",
       "{\"consecutiveFailures\":0}"},
      {"two failed starts", "{\"consecutiveFailures\":2}", "reset", "recovery-title",
       "recovery-title=Recovery Mode\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = runProgram(c.script, c.waitFor, c.counterBefore);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.shown.contains(c.shown)) << run.shown.toStdString();
    EXPECT_EQ(run.counter, c.counterAfter);
  }
}

}  // namespace
}  // namespace zelk
