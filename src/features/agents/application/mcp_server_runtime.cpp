/*
 * Starts MCP servers, publishes their tools in the shared registry and takes both away again. A
 * connect goes through a mutex per id, drops the old connection, starts a client, shakes hands,
 * registers the tools and only then records the connection. The recorded tool names are what
 * disconnecting later unregisters. At startup the enabled servers go through the same path, each
 * raced against a timer.
 */
#include "features/agents/application/mcp_server_runtime.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/platform/mcp_transport.h"
#include "core/platform/timer_source.h"
#include "features/agents/application/mcp_server_config_store.h"
#include "features/agents/application/tool_registry.h"
#include "features/agents/data/mcp_stdio_client.h"

#include <nlohmann/json.hpp>

namespace zelk::agent {

namespace {

QCoro::Task<std::shared_ptr<McpStdioClient>> startProcessClient(McpServerConfig config, TimerSource* timers) {
  std::shared_ptr<ProcessMcpTransport> transport =
      co_await ProcessMcpTransport::start(config.command, config.arguments, *timers);
  co_return std::make_shared<McpStdioClient>(std::move(transport), *timers);
}

// Turns the server's answer into the registry's result type, with the error flag reversed into ok.
// An exception from the client passes through and is caught by the registry.
QCoro::Task<ToolResult> callMcpTool(std::shared_ptr<McpStdioClient> client, QString name, Json arguments) {
  const McpToolCallResult result = co_await client->callTool(std::move(name), std::move(arguments));
  co_return ToolResult{!result.isError, result.text};
}

// Runs a connect in the background and notes how it ended.
struct ConnectAttempt {
  Completer<bool> finished;
};

// Holds the runtime by shared pointer because the attempt can outlast the caller that stopped
// waiting for it. Any exception becomes a plain false.
QCoro::Task<void> attemptConnect(std::shared_ptr<McpServerRuntime> runtime, McpServerConfig config,
                                 std::shared_ptr<ConnectAttempt> attempt) {
  bool connected = false;
  try {
    co_await runtime->connect(std::move(config));
    connected = true;
  } catch (...) {
  }
  // The time limit may have completed this already, and whichever comes first decides the result.
  if (!attempt->finished.isCompleted()) attempt->finished.complete(connected);
}

// A failing close is swallowed so that it still counts; otherwise the waiting shutdown would never
// finish.
QCoro::Task<void> closeAndCount(std::shared_ptr<McpStdioClient> client, std::shared_ptr<std::size_t> left,
                                Completer<void> allClosed) {
  try {
    co_await client->close();
  } catch (...) {
  }
  // With three clients the count goes 3, 2, 1, 0 and the last one completes the wait. It starts at
  // the full number before any close is launched, so a close that ends at once cannot finish the
  // wait early.
  if (--*left == 0) allClosed.complete();
}

}  // namespace

// Keeps a pointer to the timers, which must outlive the returned starter.
McpClientStarter processMcpClientStarter(TimerSource& timers) {
  return [timers = &timers](McpServerConfig config) { return startProcessClient(std::move(config), timers); };
}

QCoro::Task<QStringList> registerMcpTools(std::shared_ptr<McpStdioClient> client, QString prefix,
                                          std::shared_ptr<ToolRegistry> registry) {
  const std::vector<McpToolDescriptor> tools = co_await client->listTools();
  QStringList names;
  for (const McpToolDescriptor& tool : tools) {
    // With prefix "files", the server's "read" is registered as "files.read". The executor keeps
    // the short name, the only one the server knows.
    const QString fullName = prefix + QLatin1Char('.') + tool.name;
    const QString serverName = tool.name;
    // The captured client stays alive for as long as the registry, or a call in progress, holds
    // this executor.
    const ToolExecutor executor = [client, serverName](Json arguments) {
      return callMcpTool(client, serverName, std::move(arguments));
    };
    registry->registerTool({fullName, tool.description, tool.required,
                            tool.readOnly ? ToolRisk::readOnly : ToolRisk::write, executor});
    names << fullName;
  }
  co_return names;
}

McpServerRuntime::McpServerRuntime(std::shared_ptr<ToolRegistry> registry, McpClientStarter startClient,
                                   TimerSource& timers)
    : m_registry(std::move(registry)), m_startClient(std::move(startClient)), m_timers(&timers) {}

// Creates the mutex on first use and never removes it, so all connects of one id meet at the same
// one.
std::shared_ptr<AsyncMutex> McpServerRuntime::mutexFor(const QString& id) {
  std::shared_ptr<AsyncMutex>& mutex = m_connecting[id];
  if (!mutex) mutex = std::make_shared<AsyncMutex>();
  return mutex;
}

QCoro::Task<McpServerConnection> McpServerRuntime::connect(McpServerConfig config) {
  const std::shared_ptr<AsyncMutex> mutex = mutexFor(config.id);
  // The lambda is a named local, so it lives in this coroutine's frame until the mutex has
  // finished running it.
  const auto section = [this, config] { return connectNow(config); };
  co_return co_await mutex->run(section);
}

QCoro::Task<McpServerConnection> McpServerRuntime::connectNow(McpServerConfig config) {
  // The old connection must go before the new tools are registered: both usually share names, and
  // unregistering afterwards would remove the new ones. If the new start fails, the id stays
  // disconnected.
  co_await disconnect(config.id);
  const std::shared_ptr<McpStdioClient> client = co_await m_startClient(config);
  // Outside the try block, because a start that throws leaves no client here to close.
  std::exception_ptr failure;
  McpServerConnection connection{config, client, {}, {}, {}};
  try {
    const McpServerInfo info = co_await client->initialize();
    connection.serverName = info.name;
    connection.serverVersion = info.version;
    connection.toolNames = co_await registerMcpTools(client, config.prefix(), m_registry);
  } catch (...) {
    // A catch block cannot contain co_await, so the exception is kept, the client closed below,
    // and the error then thrown on to the caller.
    failure = std::current_exception();
  }
  if (failure) {
    co_await client->close();
    std::rethrow_exception(failure);
  }
  m_connections.push_back(connection);
  co_return connection;
}

QCoro::Task<void> McpServerRuntime::disconnect(QString id) {
  const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                  [&id](const McpServerConnection& connection) { return connection.config.id == id; });
  if (found == m_connections.end()) co_return;
  // Copied because erasing destroys the entry. Entry and tools are gone before the close is
  // awaited, so meanwhile the id counts as disconnected and its tools are no longer offered. An
  // unknown id does nothing.
  const McpServerConnection connection = *found;
  m_connections.erase(found);
  for (const QString& name : connection.toolNames) m_registry->unregisterTool(name);
  co_await connection.client->close();
}

QCoro::Task<void> McpServerRuntime::closeAll() {
  // The ids are collected first because each disconnect erases from the list being walked.
  QStringList ids;
  for (const McpServerConnection& connection : m_connections) ids << connection.config.id;
  for (const QString& id : ids) co_await disconnect(id);
}

QCoro::Task<void> McpServerRuntime::shutdown() {
  // Empties the list at once, so a disconnect that comes during the shutdown finds nothing to
  // close twice.
  const std::vector<McpServerConnection> connections = std::exchange(m_connections, {});
  // Needed as well as quick: with no connections nothing would ever complete the wait below.
  if (connections.empty()) co_return;
  // Side by side: each close kills its server after the same exit wait, so
  // all of them end within that one bound.
  auto left = std::make_shared<std::size_t>(connections.size());
  Completer<void> allClosed;
  for (const McpServerConnection& connection : connections) {
    for (const QString& name : connection.toolNames) m_registry->unregisterTool(name);
    async::launch(closeAndCount(connection.client, left, allClosed));
  }
  co_await allClosed.future();
}

std::vector<McpServerConnection> McpServerRuntime::connections() const { return m_connections; }

bool McpServerRuntime::isConnected(const QString& id) const {
  return std::any_of(m_connections.begin(), m_connections.end(),
                     [&id](const McpServerConnection& connection) { return connection.config.id == id; });
}

// Gives each server its own limit. With 20 seconds, a server that hangs is given up after 20
// seconds and the next one starts, while the first attempt goes on in the background. Should it
// still succeed, the runtime records it, but its id is not in the returned list.
QCoro::Task<QStringList> connectEnabledServers(std::shared_ptr<McpServerRuntime> runtime,
                                               std::shared_ptr<McpServerConfigStore> store, TimerSource& timers,
                                               std::chrono::milliseconds limit) {
  const std::vector<McpServerConfig> servers = co_await store->load();
  QStringList connected;
  for (const McpServerConfig& server : servers) {
    if (!server.enabled || !server.isRunnable() || runtime->isConnected(server.id)) continue;
    auto attempt = std::make_shared<ConnectAttempt>();
    async::launch(attemptConnect(runtime, server, attempt));
    // Copies of a completer share one state, so the timer callback can complete the same wait as
    // the attempt.
    const Completer<bool> finished = attempt->finished;
    const auto giveUp = [finished] {
      if (!finished.isCompleted()) finished.complete(false);
    };
    const TimerSource::TimerId timer = timers.startSingleShot(limit, giveUp);
    const bool ok = co_await finished.future();
    timers.cancel(timer);
    if (ok) connected << server.id;
  }
  co_return connected;
}

}  // namespace zelk::agent
