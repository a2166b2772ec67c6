// The start-up order, with the operating system's steps faked: who runs,
// in which order, what the app is given, and which exit code each way out
// has.
#include "brand_window.h"
#include "runner_entry.h"
#include "runner_platform.h"
#include "single_instance.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// The tests run runRunner() against fakes that write each step into one shared log, so the order
// of the whole start can be compared as a list. FakePlatform owns the log and the
// FakeSingleInstance that writes to it, and its loadApp() returns fakeAppEntry() as the app. That
// function plays the app's whole life: it runs the stored start action, lets later starts arrive
// at chosen moments, and records what it saw in the AppRun behind g_run. g_run must be set before
// a run that loads the app.
class FakeSingleInstance final : public SingleInstance {
 public:
  FakeSingleInstance(std::vector<std::string>& log, bool first, bool forwards)
      : m_log(log), m_first(first), m_forwards(forwards) {}
  bool acquire(const std::string& url, bool& forwarded) override {
    m_log.push_back("acquire " + url);
    // Only a later start that has a URL can report a hand-over. The first instance and an empty
    // URL both give false.
    forwarded = !m_first && m_forwards && !url.empty();
    return m_first;
  }
  void startReceiving() override { m_log.push_back("receive"); }
  void stopReceiving() override { m_log.push_back("stop receiving"); }
  std::string failure() const override { return "held"; }
  // A later start handing a URL over.
  void arrive(const std::string& url) { handOver(url); }

 private:
  std::vector<std::string>& m_log;
  bool m_first;
  bool m_forwards;
};

struct AppRun;
// The app's entry is a plain function with a fixed signature, so the test's record reaches it
// through this pointer and not through an argument.
AppRun* g_run = nullptr;

class FakePlatform final : public RunnerPlatform {
 public:
  explicit FakePlatform(bool first = true, bool forwards = true, bool appLoads = true)
      : instance(log, first, forwards), m_appLoads(appLoads) {}
  void attachConsole() override { log.push_back("console"); }
  bool registerCallbackUrlScheme() override {
    log.push_back("scheme");
    // False does not stop the start: the expected logs go on to "acquire" after "scheme".
    return false;
  }
  SingleInstance& singleInstance() override { return instance; }
  ZelkAppEntry loadApp(std::string& error) override;
  void whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) override {
    log.push_back("when running");
    // The actions are only stored here. fakeAppEntry() calls them itself, which lets it place a
    // URL before the event loop would begin.
    start = std::move(action);
    stop = std::move(atExit);
  }

  // Declared before the instance, which keeps a reference to it, so the log is built first and
  // destroyed last.
  std::vector<std::string> log;
  FakeSingleInstance instance;
  std::function<void()> start;
  std::function<void()> stop;

 private:
  bool m_appLoads;
};

// What the fake app saw.
struct AppRun {
  FakePlatform* platform = nullptr;
  std::vector<std::string> arguments;
  std::vector<std::string> urls;
  // Both flags start as the opposite of what the test expects, so an app that never ran would fail
  // it.
  bool brandShownWhileStarting = false;
  bool brandShownAfterFirstFrame = true;
  std::string dataDir;
};

void receiveUrl(void* context, const char* url) { static_cast<AppRun*>(context)->urls.push_back(url); }

bool brandVisible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("brandWindow") && widget->isVisible()) return true;
  }
  return false;
}

int fakeAppEntry(int argc, char** argv, const ZelkHost* host) {
  AppRun& run = *g_run;
  FakePlatform& platform = *run.platform;
  platform.log.push_back("app");
  run.arguments.assign(argv, argv + argc);
  run.dataDir = host->dataDir;
  // Two later starts while the app is still starting, before and after its
  // event loop begins.
  platform.instance.arrive("ztalvenor://oauth/callback?code=early");
  // Stands for the event loop beginning: this is where "receive" enters the log. The URL before it
  // and the one after it both come before the receiver is set, so both have to wait.
  platform.start();
  run.brandShownWhileStarting = brandVisible();
  platform.instance.arrive("ztalvenor://oauth/callback?code=during");
  host->setCallbackReceiver(host->context, &receiveUrl, &run);
  platform.instance.arrive("ztalvenor://oauth/callback?code=after");
  host->firstFrame(host->context);
  run.brandShownAfterFirstFrame = brandVisible();
  platform.stop();
  // Differs from 0 and 1, the codes a start returns when it ends without the app, so a 7 can only
  // have come from here.
  return 7;
}

// Defined below the class because it needs the address of fakeAppEntry(), which in turn uses
// FakePlatform.
ZelkAppEntry FakePlatform::loadApp(std::string& error) {
  log.push_back("load app");
  if (m_appLoads) return &fakeAppEntry;
  error = "the app library is missing: /install/data/app.so";
  return nullptr;
}

const RunnerPaths kPaths{"/install/zelk_talvenor", "/install/data", "/install/data/app_assets/logo.png"};

TEST(RunnerEntry, StartsInOrderAndHandsTheAppEveryCallback) {
  FakePlatform platform;
  AppRun run;
  run.platform = &platform;
  g_run = &run;
  const std::string url = "ztalvenor://oauth/callback?code=c&state=s";
  EXPECT_EQ(runRunner(platform, kPaths, {"--flag", url}), 7);
  g_run = nullptr;

  // The lock is asked for before the app is loaded, and receiving begins only once the app is
  // running.
  EXPECT_EQ(platform.log, (std::vector<std::string>{"console", "scheme", "acquire " + url, "load app", "when running",
                                                    "app", "receive", "stop receiving"}));
  // The program's path comes first as argv[0], then the arguments as given, then the URL once more
  // in its start argument form.
  EXPECT_EQ(run.arguments,
            (std::vector<std::string>{"/install/zelk_talvenor", "--flag", url, "--oauth-callback=" + url}));
  EXPECT_EQ(run.dataDir, "/install/data");
  EXPECT_EQ(run.urls, (std::vector<std::string>{"ztalvenor://oauth/callback?code=early",
                                                "ztalvenor://oauth/callback?code=during",
                                                "ztalvenor://oauth/callback?code=after"}));
  EXPECT_TRUE(run.brandShownWhileStarting);
  EXPECT_FALSE(run.brandShownAfterFirstFrame);
}

TEST(RunnerEntry, ALaterStartEndsBeforeTheAppWithItsExitCode) {
  struct Case {
    const char* label;
    bool forwards;
    std::vector<std::string> arguments;
    int exitCode;
  };
  // Code 0 means that the URL reached the first instance. A later start without a URL has nothing
  // to hand over and ends with 1, just like a failed hand-over.
  const Case cases[] = {
      {"URL handed over", true, {"ztalvenor://oauth/callback?code=c"}, 0},
      {"hand-over failed", false, {"ztalvenor://oauth/callback?code=c"}, 1},
      {"no URL", true, {"--flag"}, 1},
  };
  for (const Case& c : cases) {
    FakePlatform platform(false, c.forwards);
    EXPECT_EQ(runRunner(platform, kPaths, c.arguments), c.exitCode) << c.label;
    // rfind() with position 0 tests only the start of the string. "--flag" gives an empty URL, so
    // its log entry is "acquire " with nothing after the space.
    const std::string url = c.arguments[0].rfind("ztalvenor", 0) == 0 ? c.arguments[0] : "";
    // The log ends at "acquire": a later start does not load the app.
    EXPECT_EQ(platform.log, (std::vector<std::string>{"console", "scheme", "acquire " + url})) << c.label;
  }
}

TEST(RunnerEntry, AnAppThatCannotBeLoadedEndsTheStartWithCode1) {
  FakePlatform platform(true, true, false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runRunner(platform, kPaths, {}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelk_talvenor: the app library is missing: /install/data/app.so\n");
  // Neither "when running" nor "receive" appears, so a failed load ends the start before receiving
  // is set up.
  EXPECT_EQ(platform.log, (std::vector<std::string>{"console", "scheme", "acquire ", "load app"}));
}

}  // namespace
}  // namespace zelk
