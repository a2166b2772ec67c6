#pragma once
// The user's list of MCP servers under "agent.mcp.servers" in the
// preferences; it keeps nothing itself, so every instance sees one list.
#include "features/agents/domain/mcp_server_config.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {
class Preferences;
}

namespace zelk::agent {

class McpServerConfigStore {
 public:
  virtual ~McpServerConfigStore() = default;
  virtual QCoro::Task<std::vector<McpServerConfig>> load() = 0;
  virtual QCoro::Task<void> save(std::vector<McpServerConfig> servers) = 0;
};

class SharedPreferencesMcpServerConfigStore final : public McpServerConfigStore {
 public:
  static inline const QString kKey = QStringLiteral("agent.mcp.servers");

  // Without preferences the list is empty and a save is refused.
  explicit SharedPreferencesMcpServerConfigStore(std::shared_ptr<Preferences> preferences);
  QCoro::Task<std::vector<McpServerConfig>> load() override;
  QCoro::Task<void> save(std::vector<McpServerConfig> servers) override;

 private:
  std::shared_ptr<Preferences> m_preferences;
};

}  // namespace zelk::agent
