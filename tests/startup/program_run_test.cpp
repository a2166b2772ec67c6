// The program as a user starts it, offscreen with a fresh HOME: what the
// window shows per start-up mode, the exit code when the window closes or the
// configuration is reset, and the counter it leaves behind.
#include "support/fifo_guard.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace zelk {
namespace {

struct ProgramRun {
  bool exitedNormally = false;
  int exitCode = -1;
  QString shown;
  std::optional<QString> counter;
};

// One start of the program in a HOME of its own; `prepare` gets that HOME
// before the start.
class ProgramStart {
 public:
  ProgramStart(const QString& script, const QString& waitFor, const std::function<void(const QString&)>& prepare) {
    if (prepare) prepare(m_home.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
      environment.remove(name);
    }
    environment.insert("HOME", m_home.path());
    // A single-instance folder of its own, so that starts side by side, and
    // other runs of the program on this machine, do not meet.
    QDir().mkpath(m_home.filePath("runtime"));
    QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
    environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LD_PRELOAD", ZELK_WINDOW_SCRIPT_SHIM);
    // The preloaded script comes before the sanitizer's runtime. A leak or
    // a fault still ends the program with a failing exit code; its report,
    // which nobody reads here, stays unsymbolized: looking the known leaks'
    // frames up in the app library before suppressing them took most of a
    // start's time (symbolize=1 to read a report by hand).
    environment.insert("ASAN_OPTIONS",
                       environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0:symbolize=0");
    environment.insert("ZELK_WINDOW_SCRIPT", script);
    environment.insert("ZELK_WINDOW_WAIT_FOR", waitFor);
    environment.insert("ZELK_WINDOW_REPORT", m_home.filePath("shown.txt"));
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(ZELK_RUNNER_PATH), {});
  }

  ProgramRun finish() {
    // A guard against a window that never reaches the expected screen; never
    // a measurement.
    if (!m_process.waitForFinished(120'000)) {
      m_process.kill();
      m_process.waitForFinished();
      return {};
    }
    ProgramRun run{m_process.exitStatus() == QProcess::NormalExit, m_process.exitCode(), {}, std::nullopt};
    if (QFile::exists(m_home.filePath("shown.txt"))) {
      run.shown = QString::fromUtf8(testing::readTextFile(m_home.filePath("shown.txt")));
    }
    const QString counter = m_home.filePath("data/ZelkTalvenor/state/startup.json");
    if (QFile::exists(counter)) run.counter = testing::readTextFile(counter);
    return run;
  }

 private:
  QTemporaryDir m_home;
  QProcess m_process;
};

// A start over a HOME that holds `counterBefore` as its start-up counter.
std::unique_ptr<ProgramStart> startProgram(const QString& script, const QString& waitFor,
                                           const std::optional<QString>& counterBefore) {
  return std::make_unique<ProgramStart>(script, waitFor, [&](const QString& home) {
    if (counterBefore) {
      testing::writeTextFile(home + "/data/ZelkTalvenor/state/startup.json", counterBefore->toUtf8());
    }
  });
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
  // Each start has a HOME of its own; they run side by side.
  std::vector<std::unique_ptr<ProgramStart>> starts;
  for (const Case& c : cases) starts.push_back(startProgram(c.script, c.waitFor, c.counterBefore));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const ProgramRun run = starts[i]->finish();
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.shown.contains(c.shown)) << run.shown.toStdString();
    EXPECT_EQ(run.counter, c.counterAfter);
  }
}

// A FIFO where a state file belongs never holds up the start: each is read,
// before or after the first frame, by a reader that refuses what is not a
// regular file. The starts run side by side.
TEST(ProgramRun, AFifoInPlaceOfAStateFileDoesNotHoldUpTheStart) {
  const QStringList files = {
      "config/ZelkTalvenor/preferences.ini",
      "data/ZelkTalvenor/storage_locations.json",
      "Documents/ZelkTalvenor/projects.json",
      "Documents/ZelkTalvenor/projects.json.bak",
      "Documents/ZelkTalvenor/projects.json.removed.json",
      "data/ZelkTalvenor/state/session.json",
  };
  std::vector<std::unique_ptr<ProgramStart>> starts;
  for (const QString& file : files) {
    starts.push_back(std::make_unique<ProgramStart>("close", "dashboard-hero-eyebrow", [&](const QString& home) {
      ASSERT_TRUE(testing::makeFifo(home + "/" + file));
    }));
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE(files[qsizetype(i)].toStdString());
    const ProgramRun run = starts[i]->finish();
    // The window came and was closed; the first frame reset the counter.
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.shown.contains("dashboard-hero-eyebrow=Writing desk\n")) << run.shown.toStdString();
    EXPECT_EQ(run.counter, "{\"consecutiveFailures\":0}");
  }
}

}  // namespace
}  // namespace zelk
