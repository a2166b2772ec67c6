#pragma once
// The app-wide set of connected MCP servers: connecting starts a server,
// shakes hands and registers its tools as "<prefix>.<tool>" in the agent
// registry; disconnecting removes them and ends the process.
#include "core/async/async_mutex.h"
#include "features/agents/domain/mcp_server_config.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zelk {
class TimerSource;
}

namespace zelk::agent {

class McpServerConfigStore;
class McpStdioClient;
class ToolRegistry;

struct McpServerConnection {
  McpServerConfig config;
  std::shared_ptr<McpStdioClient> client;
  QString serverName;
  QString serverVersion;
  // The registered full names, in the server's order.
  QStringList toolNames;
};

// Starts a server and gives a client that listens but is not initialized.
using McpClientStarter = std::function<QCoro::Task<std::shared_ptr<McpStdioClient>>(McpServerConfig config)>;

// The default starter: the configured command as a child process.
McpClientStarter processMcpClientStarter(TimerSource& timers);

// Lists the server's tools (all before the first is registered) and
// registers each; gives the full names.
QCoro::Task<QStringList> registerMcpTools(std::shared_ptr<McpStdioClient> client, QString prefix,
                                          std::shared_ptr<ToolRegistry> registry);

class McpServerRuntime {
 public:
  McpServerRuntime(std::shared_ptr<ToolRegistry> registry, McpClientStarter startClient, TimerSource& timers);

  // Connects of one id run one after another, the later replacing the
  // earlier; a failed handshake or listing ends the process and records
  // nothing.
  QCoro::Task<McpServerConnection> connect(McpServerConfig config);
  QCoro::Task<void> disconnect(QString id);
  // Disconnects every server, one after the other, in connecting order.
  QCoro::Task<void> closeAll();
  // On quit: every server is asked to exit at once and killed when the
  // transports' one exit wait has passed.
  QCoro::Task<void> shutdown();

  std::vector<McpServerConnection> connections() const;
  bool isConnected(const QString& id) const;

 private:
  QCoro::Task<McpServerConnection> connectNow(McpServerConfig config);
  std::shared_ptr<AsyncMutex> mutexFor(const QString& id);

  std::shared_ptr<ToolRegistry> m_registry;
  McpClientStarter m_startClient;
  TimerSource* m_timers;
  std::vector<McpServerConnection> m_connections;
  QHash<QString, std::shared_ptr<AsyncMutex>> m_connecting;
};

inline constexpr std::chrono::milliseconds kMcpAutoConnectLimit = std::chrono::seconds(20);

// Connects the enabled, runnable, not yet connected servers of the store,
// one at a time, each allowed `limit`; failures are passed over. Gives the
// ids connected by this call.
QCoro::Task<QStringList> connectEnabledServers(std::shared_ptr<McpServerRuntime> runtime,
                                               std::shared_ptr<McpServerConfigStore> store, TimerSource& timers,
                                               std::chrono::milliseconds limit = kMcpAutoConnectLimit);

}  // namespace zelk::agent
