// The npm reference servers as real peers, installed by scripts/bootstrap at
// the versions of tests/agents/mcp_servers/package-lock.json. Missing
// servers fail these tests.
#include "agent_test_support.h"

#include "core/diagnostics/ai_error_text.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/data/mcp_stdio_client.h"
#include "support/async/wait_until.h"

#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::blockingWait;

// Drives real Node processes through two layers of the MCP code. One test speaks to a server
// directly with McpStdioClient over a ProcessMcpTransport; the other connects McpServerRuntime,
// which puts the server's tools into a ToolRegistry, and calls one from there. Both build the
// script path here and stop at once when it does not exist. Every asynchronous step is awaited
// with blockingWait, so starting, calling and closing run strictly in that order. The expected
// names, counts and texts are exact and therefore belong to the installed package versions:
// upgrading a package may mean updating them.
QString serverScript(const char* package) {
  return QStringLiteral(ZELK_MCP_SERVERS_DIR "/node_modules/@modelcontextprotocol/%1/dist/index.js")
      .arg(QLatin1String(package));
}

TEST(McpRealServersTest, TheEverythingServerAnswersTheClient) {
  const QString script = serverScript("server-everything");
  ASSERT_TRUE(QFileInfo::exists(script)) << "run scripts/bootstrap: " << script.toStdString();
  const std::shared_ptr<ProcessMcpTransport> transport =
      blockingWait(ProcessMcpTransport::start(QStringLiteral("node"), {script}, TimerSource::system()));
  // Taken while the transport is running, because the last check needs the pid after the client
  // has closed.
  const qint64 pid = transport->processId();
  agent::McpStdioClient client(transport, TimerSource::system());

  // The handshake comes first: MCP expects initialize before tools are listed or called.
  const agent::McpServerInfo info = blockingWait(client.initialize());
  EXPECT_EQ(info.name, QStringLiteral("mcp-servers/everything"));
  EXPECT_EQ(info.version, QStringLiteral("2.0.0"));
  QStringList tools;
  for (const agent::McpToolDescriptor& tool : blockingWait(client.listTools())) {
    // Folds the name and the read-only flag into one string, so a single comparison covers names,
    // flags and order. A read-only echo becomes "echo ro"; a tool without the flag keeps its bare
    // name.
    tools << tool.name + (tool.readOnly ? QStringLiteral(" ro") : QString());
  }
  EXPECT_EQ(tools, (QStringList{"echo ro", "get-annotated-message ro", "get-env ro", "get-resource-links ro",
                                "get-resource-reference ro", "get-structured-content ro", "get-sum ro",
                                "get-tiny-image ro", "gzip-file-as-resource", "toggle-simulated-logging",
                                "toggle-subscriber-updates", "trigger-long-running-operation ro",
                                "simulate-research-query"}));
  EXPECT_EQ(blockingWait(client.callTool(QStringLiteral("echo"), Json{{"message", "hi"}})).text,
            QStringLiteral("Echo: hi"));
  // The expected text is just the two sentences on separate lines; no image data may leak into it.
  EXPECT_EQ(blockingWait(client.callTool(QStringLiteral("get-tiny-image"), Json::object())).text,
            QStringLiteral("Here's the image you requested:\nThe image above is the MCP logo."));
  // Stays empty if the request does not throw, so the prefix check below also fails when the error
  // is missing.
  QString unknown;
  try {
    blockingWait(client.request(QStringLiteral("nope/nothing"), Json::object()));
  } catch (...) {
    unknown = aiErrorText(std::current_exception());
  }
  // -32601 is JSON-RPC's code for an unknown method. Just the prefix is compared, since the words
  // after it are the server's own.
  EXPECT_TRUE(unknown.startsWith(QStringLiteral("MCP error -32601: "))) << unknown.toStdString();

  blockingWait(client.close());
  // On Linux the /proc entry lasts until an ended process has been reaped, so this polls instead
  // of looking once.
  EXPECT_TRUE(testing::waitUntil([pid] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));
}

TEST(McpRealServersTest, TheFilesystemServersToolsRunThroughTheRegistry) {
  const QString script = serverScript("server-filesystem");
  ASSERT_TRUE(QFileInfo::exists(script)) << "run scripts/bootstrap: " << script.toStdString();
  // Declared before the runtime and so destroyed after it: the folder outlives the server that
  // works in it.
  QTemporaryDir folder;
  QFile notes(folder.filePath(QStringLiteral("notes.txt")));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("The tide turns at six.\n");
  // Closing flushes the buffered text to disk, where the server process can read it.
  notes.close();

  auto registry = std::make_shared<agent::ToolRegistry>();
  agent::McpServerRuntime runtime(registry, agent::processMcpClientStarter(TimerSource::system()),
                                  TimerSource::system());
  // The fields are id, label, command, arguments and enabled. The folder follows the script as the
  // server's argument and is the directory it may work in.
  const agent::McpServerConnection connection = blockingWait(runtime.connect(
      {QStringLiteral("filesystem"), QStringLiteral("Filesystem"), QStringLiteral("node"), {script, folder.path()}, true}));
  EXPECT_EQ(connection.toolNames.size(), 14);
  EXPECT_EQ(registry->descriptors().size(), 14u);
  // Checks one tool on either side of the risk mapping: the registry runs a readOnly tool itself,
  // while a write tool has to wait for approval.
  for (const agent::AgentTool& tool : registry->descriptors()) {
    if (tool.name == QLatin1String("filesystem.read_text_file")) {
      EXPECT_EQ(tool.risk, agent::ToolRisk::readOnly);
    }
    if (tool.name == QLatin1String("filesystem.write_file")) {
      EXPECT_EQ(tool.risk, agent::ToolRisk::write);
    }
  }
  const agent::ToolInvocationResult read = blockingWait(registry->invokeAsync(
      QStringLiteral("filesystem.read_text_file"), Json{{"path", toStd(folder.filePath(QStringLiteral("notes.txt")))}}));
  EXPECT_EQ(read.status, agent::ToolInvocationStatus::completed);
  EXPECT_EQ(read.output, QStringLiteral("The tide turns at six.\n"));

  // Disconnecting takes the config's id. The registry held nothing but this server's 14 tools, so
  // it must end up empty.
  blockingWait(runtime.disconnect(QStringLiteral("filesystem")));
  EXPECT_TRUE(registry->descriptors().empty());
  EXPECT_FALSE(runtime.isConnected(QStringLiteral("filesystem")));
}

}  // namespace
}  // namespace zelk
