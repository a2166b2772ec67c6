// The runtime over the stand-in server: tools registered under the server's
// prefix, reconnects, automatic connection and the ends of servers.
#include "agent_test_support.h"

#include "app/shell/project_exit_guard.h"
#include "core/async/launch.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "core/state/provider_container.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_config_store.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/data/mcp_stdio_client.h"
#include "support/async/wait_until.h"
#include "support/fake_preferences.h"
#include "support/scoped_environment.h"

#include <QProcess>
#include <QTemporaryDir>

namespace zelk {
namespace {

using agent::McpServerConfig;
using testing::blockingWait;

// Runs McpServerRuntime against a small server program in real child processes and watches three
// things: the registry's tools, the runtime's connections and the process ids. RuntimeRig ties
// them together, and its start function adds a pid for each process, so tests can tell by index
// which server should be gone. Its destructor closes what is still connected, so a test that stops
// halfway does not leave servers behind. The last test goes further and kills a whole child copy
// of the test program.
const QString kStandIn = QStringLiteral(ZELK_FAKE_MCP_SERVER);

// The scenario is the first argument and selects how the server behaves. A test may append more
// arguments after it.
McpServerConfig standIn(const QString& id, const QString& scenario = QStringLiteral("basic")) {
  return {id, QStringLiteral("Stand-in ") + id, kStandIn, {scenario}, true};
}

// Linux only. An ended process that has not been reaped still counts as alive, which is why checks
// for its end poll this function.
bool alive(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// Starts servers as processes with a short exit wait, noting their pids.
struct RuntimeRig {
  RuntimeRig() {
    // The starter keeps the rig's address, so the rig must stay in place while the runtime can
    // start servers. The lambda only forwards to a static coroutine, whose parameters live in the
    // coroutine's own frame; a capture would be tied to the lambda object's lifetime.
    const auto start = [this](McpServerConfig config) { return startClient(this, std::move(config)); };
    runtime = std::make_shared<agent::McpServerRuntime>(registry, start, TimerSource::system());
  }
  // Runs before the members are destroyed, so the registry is still there while the servers close.
  ~RuntimeRig() { blockingWait(runtime->closeAll()); }

  static QCoro::Task<std::shared_ptr<agent::McpStdioClient>> startClient(RuntimeRig* rig, McpServerConfig config) {
    const McpProcessLimits limits{std::chrono::milliseconds(300)};
    std::shared_ptr<ProcessMcpTransport> transport =
        co_await ProcessMcpTransport::start(config.command, config.arguments, TimerSource::system(), limits);
    // Reached only after a successful start, so a program that cannot be started leaves no pid. It
    // must also precede the move below, which empties transport.
    rig->pids.push_back(transport->processId());
    co_return std::make_shared<agent::McpStdioClient>(std::move(transport), TimerSource::system());
  }

  QStringList toolNames() const {
    QStringList names;
    for (const agent::AgentTool& tool : registry->descriptors()) names << tool.name;
    return names;
  }

  std::shared_ptr<agent::ToolRegistry> registry = std::make_shared<agent::ToolRegistry>();
  std::shared_ptr<agent::McpServerRuntime> runtime;
  // One entry per started process, in starting order. Entries stay after their server has ended.
  std::vector<qint64> pids;
};

TEST(McpServerRuntimeTest, AServersToolsJoinTheRegistryUnderItsPrefixAndLeaveWithIt) {
  RuntimeRig rig;
  // The id "My Server!" becomes the prefix "my_server", which comes before the dot in each tool
  // name.
  const agent::McpServerConnection connection = blockingWait(rig.runtime->connect(standIn("My Server!")));
  EXPECT_EQ(connection.serverName, QStringLiteral("fake-mcp"));
  EXPECT_EQ(connection.toolNames, (QStringList{"my_server.read", "my_server.write"}));
  const std::vector<agent::AgentTool> tools = rig.registry->descriptors();
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].risk, agent::ToolRisk::readOnly);
  EXPECT_EQ(tools[0].requiredParameters, QStringList{"path"});
  EXPECT_EQ(tools[1].risk, agent::ToolRisk::write);

  const agent::ToolInvocationResult read =
      blockingWait(rig.registry->invokeAsync(QStringLiteral("my_server.read"), Json{{"path", "a.txt"}}));
  EXPECT_EQ(read.status, agent::ToolInvocationStatus::completed);
  // The second line repeats the arguments as JSON, which shows that they reached the server.
  EXPECT_EQ(read.output, QStringLiteral("first\nsecond {\"path\":\"a.txt\"}"));
  // The registry answers approvalRequired for a write tool instead of running it.
  EXPECT_EQ(blockingWait(rig.registry->invokeAsync(QStringLiteral("my_server.write"), Json::object())).status,
            agent::ToolInvocationStatus::approvalRequired);

  // A second server whose id gives the same prefix: the later registration
  // wins, and disconnecting either removes the name.
  blockingWait(rig.runtime->connect(standIn("MY-SERVER")));
  // Still two names and not four, since "MY-SERVER" also gives the prefix "my_server".
  EXPECT_EQ(rig.toolNames(), (QStringList{"my_server.read", "my_server.write"}));
  blockingWait(rig.runtime->disconnect(QStringLiteral("My Server!")));
  EXPECT_TRUE(rig.toolNames().isEmpty());
  // Disconnecting an unknown id does nothing; an error would be rethrown here and end the test.
  blockingWait(rig.runtime->disconnect(QStringLiteral("not connected")));
  // Connections go by id and not by prefix, so this server is still connected although its tool
  // names have left the registry.
  EXPECT_TRUE(rig.runtime->isConnected(QStringLiteral("MY-SERVER")));
  EXPECT_TRUE(testing::waitUntil([&] { return !alive(rig.pids[0]); }));
}

TEST(McpServerRuntimeTest, ConnectsOfOneIdRunInTurnAndAutomaticConnectionSkipsWhatItNeedNot) {
  RuntimeRig rig;
  // Shared with the coroutines, so the flags outlive this scope if an assertion ends the test
  // early.
  auto first = std::make_shared<bool>(false);
  auto second = std::make_shared<bool>(false);
  // The lambda captures nothing and takes its data as parameters, which are copied into the
  // coroutine frame. The lambda object itself is gone after this statement, while the connect may
  // still be running.
  async::launch([](std::shared_ptr<agent::McpServerRuntime> runtime, std::shared_ptr<bool> done) -> QCoro::Task<void> {
    co_await runtime->connect(standIn("twin"));
    *done = true;
  }(rig.runtime, first));
  async::launch([](std::shared_ptr<agent::McpServerRuntime> runtime, std::shared_ptr<bool> done) -> QCoro::Task<void> {
    co_await runtime->connect(standIn("twin"));
    *done = true;
  }(rig.runtime, second));
  ASSERT_TRUE(testing::waitUntil([&] { return *first && *second; }));
  // Both connects start a process, but one id has one connection: the second replaces the first,
  // so pids[0] must end and pids[1] stay.
  ASSERT_EQ(rig.pids.size(), 2u);
  EXPECT_EQ(rig.runtime->connections().size(), 1u);
  EXPECT_TRUE(testing::waitUntil([&] { return !alive(rig.pids[0]); }));
  EXPECT_TRUE(alive(rig.pids[1]));

  auto preferences = std::make_shared<testing::FakePreferences>();
  auto store = std::make_shared<agent::SharedPreferencesMcpServerConfigStore>(preferences);
  McpServerConfig disabled = standIn("off");
  disabled.enabled = false;
  McpServerConfig failing = standIn("broken");
  failing.command = QStringLiteral("no-such-mcp-program");
  // Four reasons side by side: "off" is disabled, "working" can be connected, "broken" names a
  // missing program and "twin" is connected already. The failure of "broken" must not reach the
  // caller, and the result lists newly connected ids alone.
  blockingWait(store->save({disabled, standIn("working"), failing, standIn("twin")}));
  const QStringList connected =
      blockingWait(agent::connectEnabledServers(rig.runtime, store, TimerSource::system()));
  EXPECT_EQ(connected, QStringList{"working"});
  // Two pids come from the twins and the third from "working". "broken" failed before a pid was
  // noted.
  EXPECT_EQ(rig.pids.size(), 3u) << "only the working server was started";

  // Closed in connecting order: each server notes the end of its input.
  QTemporaryDir logFolder;
  const QString log = logFolder.filePath(QStringLiteral("fake-mcp.log"));
  testing::ScopedEnvironment environment;
  // Servers started from here on inherit this HOME, and their log is expected in that folder.
  environment.set("HOME", logFolder.path().toLocal8Bit());
  // The order c, a, b is neither sorted nor reversed, so closing by id or from last to first would
  // give a different log.
  for (const char* name : {"c", "a", "b"}) {
    McpServerConfig named = standIn(QString::fromLatin1(name));
    // The arguments are now "basic" and the name, and the name comes back in the log line, as in
    // "end c".
    named.arguments << QString::fromLatin1(name);
    blockingWait(rig.runtime->connect(named));
  }
  // The log is read right afterwards without polling, so closeAll may finish only once the servers
  // have noted their end.
  blockingWait(rig.runtime->closeAll());
  QFile ends(log);
  ASSERT_TRUE(ends.open(QIODevice::ReadOnly));
  // Keeps the lines containing "end ", so anything else in the log does not matter.
  EXPECT_EQ(QString::fromUtf8(ends.readAll()).split('\n', Qt::SkipEmptyParts).filter(QStringLiteral("end ")),
            (QStringList{"end c", "end a", "end b"}));
  EXPECT_TRUE(rig.runtime->connections().empty());
  EXPECT_TRUE(rig.toolNames().isEmpty());
  for (const qint64 pid : rig.pids) EXPECT_TRUE(testing::waitUntil([pid] { return !alive(pid); })) << pid;
}

TEST(McpServerRuntimeTest, OnQuitServersThatIgnoreTheirInputAreKilledTogether) {
  RuntimeRig rig;
  blockingWait(rig.runtime->connect(standIn("a", QStringLiteral("ignore-eof"))));
  blockingWait(rig.runtime->connect(standIn("b", QStringLiteral("ignore-eof"))));
  // The end of their input does not stop these servers, so their pids can disappear only if
  // shutdown kills them.
  blockingWait(rig.runtime->shutdown());
  EXPECT_TRUE(rig.runtime->connections().empty());
  for (const qint64 pid : rig.pids) EXPECT_TRUE(testing::waitUntil([pid] { return !alive(pid); })) << pid;
}

TEST(McpServerRuntimeTest, ClosingTheMainWindowEndsTheServersBeforeTheAppGoes) {
  RuntimeRig rig;
  blockingWait(rig.runtime->connect(standIn("stubborn", QStringLiteral("ignore-eof"))));
  // The override hands this rig's runtime to whatever reads the provider from the container, so
  // the guard meets the connected server.
  ProviderContainer container({agent::mcpServerRuntimeProvider.overrideWithValue(rig.runtime)});
  ASSERT_EQ(container.read(agent::mcpServerRuntimeProvider), rig.runtime);
  QWidget window;
  new ProjectExitGuard(container, new QWidget, &window);
  window.show();
  // QWidget::close returns false when the close event is ignored. The window hides later, once the
  // wait below has let the event loop run.
  EXPECT_FALSE(window.close()) << "the window waits for the servers";
  ASSERT_TRUE(testing::waitUntil([&] { return !window.isVisible(); }));
  // Checked without polling: the connections must be gone by the time the window is hidden.
  EXPECT_TRUE(rig.runtime->connections().empty());
  EXPECT_TRUE(testing::waitUntil([&] { return !alive(rig.pids.front()); }));
}

// Run only as the child of the next test: starts a server, tells its pid,
// and waits to be killed.
TEST(McpServerRuntimeTest, DISABLED_ChildStartsAServerAndWaits) {
  RuntimeRig rig;
  blockingWait(rig.runtime->connect(standIn("orphan", QStringLiteral("ignore-eof"))));
  // The parent test chooses the path and passes it through the environment.
  QFile pidFile(qEnvironmentVariable("ZELK_SERVER_PID_FILE"));
  ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
  pidFile.write(QByteArray::number(rig.pids.front()));
  pidFile.close();
  // The condition is never true, so the child stays in this wait with its server running while the
  // parent kills it.
  testing::waitUntil([] { return false; });
}

TEST(McpServerRuntimeTest, AKilledAppLeavesNoServerRunning) {
  QTemporaryDir folder;
  const QString pidPath = folder.filePath(QStringLiteral("server.pid"));
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ZELK_SERVER_PID_FILE"), pidPath);
  child.setProcessEnvironment(environment);
  // Starts this same test program again. The first flag lets a disabled test run, and the filter
  // limits the child to that one; without it the child would also run this test and start children
  // of its own.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=McpServerRuntimeTest.DISABLED_ChildStartsAServerAndWaits")});
  ASSERT_TRUE(child.waitForStarted());
  qint64 server = 0;
  ASSERT_TRUE(testing::waitUntil([&] {
    QFile file(pidPath);
    // The file may still be missing or empty. Empty text converts to 0, so polling goes on until a
    // real pid can be read.
    if (file.open(QIODevice::ReadOnly)) server = file.readAll().toLongLong();
    return server > 0;
  }));
  // Shows that the server was running before the kill, so its later absence means something.
  EXPECT_TRUE(alive(server));
  // On Unix this is SIGKILL: no destructor and no closeAll runs in the child, so the server has to
  // end without an orderly shutdown.
  child.kill();
  child.waitForFinished();
  EXPECT_TRUE(testing::waitUntil([server] { return !alive(server); }));
}

}  // namespace
}  // namespace zelk
