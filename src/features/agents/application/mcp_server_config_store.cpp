/*
 * Reads and writes the whole server list as one encoded string under a single preference key. A
 * save replaces everything stored before, so callers must pass the full list.
 */
#include "features/agents/application/mcp_server_config_store.h"

#include "core/errors.h"
#include "core/platform/preferences.h"

namespace zelk::agent {

SharedPreferencesMcpServerConfigStore::SharedPreferencesMcpServerConfigStore(std::shared_ptr<Preferences> preferences)
    : m_preferences(std::move(preferences)) {}

QCoro::Task<std::vector<McpServerConfig>> SharedPreferencesMcpServerConfigStore::load() {
  const std::optional<QString> stored = m_preferences ? m_preferences->getString(kKey) : std::nullopt;
  // A missing key and an empty string both mean no servers, so neither reaches the decoder.
  if (!stored || stored->isEmpty()) co_return std::vector<McpServerConfig>();
  co_return decodeMcpServers(*stored);
}

QCoro::Task<void> SharedPreferencesMcpServerConfigStore::save(std::vector<McpServerConfig> servers) {
  if (!m_preferences) throw StateError(QStringLiteral("There is no preference store to keep the MCP servers in."));
  m_preferences->setString(kKey, encodeMcpServers(servers));
  // Makes the save last until the preferences report their write, not just until the value is set.
  co_await m_preferences->written();
}

}  // namespace zelk::agent
