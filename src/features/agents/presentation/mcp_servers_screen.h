#pragma once
// Where the user manages MCP servers: adds them from the presets or by hand,
// edits, removes, connects and disconnects them, and runs an agent task over
// all mounted tools. Connections belong to the app-wide runtime and outlive
// the screen.
#include "features/agents/domain/mcp_server_config.h"
#include "features/agents/domain/tool_chat.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zelk {

class AgentTaskCard;
class ProviderContainer;

namespace agent {
class McpServerConfigStore;
class McpServerRuntime;
}  // namespace agent

// Lower case, each run of characters other than a-z and 0-9 one "-", no
// hyphen at the ends, "server" when nothing is left; then "-2", "-3", …
// until it is not taken.
QString uniqueMcpServerId(const QString& base, const QStringList& taken);

class McpServersScreen final : public QWidget {
  Q_OBJECT

 public:
  // `push` opens a location on top of this screen.
  McpServersScreen(ProviderContainer& providers, std::function<void(const QString&)> push, QWidget* parent = nullptr);

  // What the asynchronous steps report back; each is skipped when the screen
  // is gone.
  void listLoaded(std::vector<agent::McpServerConfig> servers);
  void autoConnected(const QStringList& connected);
  void connectFinished(const QString& id, const QString& status);
  void runFinished(std::optional<agent::ToolChatOutcome> outcome, std::optional<QString> error);
  // After an add, edit or removal: the stored list, or why it was not stored
  // (the list shown stays as it was).
  void listSaved(std::vector<agent::McpServerConfig> servers);
  void saveFailed(const QString& error);

 private:
  std::shared_ptr<agent::McpServerRuntime> runtime();
  QStringList takenIds() const;
  void showServers();
  QWidget* buildEmptyState();
  QWidget* buildTile(const agent::McpServerConfig& server);
  void addPreset(const agent::McpServerPreset& preset);
  void addPresetAt(const agent::McpServerPreset& preset, const QString& folder);
  void openDialog(std::optional<agent::McpServerConfig> entry);
  void applyEdit(agent::McpServerConfig entry);
  void connectServer(const agent::McpServerConfig& server);
  void disconnectServer(const QString& id);
  void removeServer(const QString& id);
  void persist(std::vector<agent::McpServerConfig> servers);
  void runTask();

  ProviderContainer& m_providers;
  std::function<void(const QString&)> m_push;
  std::shared_ptr<agent::McpServerConfigStore> m_store;
  std::shared_ptr<agent::McpServerRuntime> m_runtime;
  std::vector<agent::McpServerConfig> m_servers;
  bool m_loading = true;
  QHash<QString, QString> m_status;
  QSet<QString> m_connecting;
  bool m_running = false;
  std::optional<agent::ToolChatOutcome> m_outcome;
  std::optional<QString> m_error;

  QToolButton* m_addMenu;
  QStackedWidget* m_pages;
  QWidget* m_loadingPage;
  QWidget* m_emptyPage;
  QWidget* m_listPage;
  QVBoxLayout* m_listColumn;
  QWidget* m_tiles = nullptr;
  AgentTaskCard* m_card;
};

}  // namespace zelk
