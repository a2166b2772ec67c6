/*
 * Builds the agent layer's two shared objects for the provider container: the MCP server list,
 * kept through the user preferences it watches, and a tool registry that starts with no tools.
 */
#include "features/agent/application/agent_providers.h"

#include "core/platform/text_scale.h"
#include "features/agent/application/mcp_server_config_store.h"
#include "features/agent/application/tool_registry.h"

namespace zelk::agent {

const Provider<std::shared_ptr<McpServerConfigStore>> mcpServerConfigStoreProvider{
    "mcpServerConfigStoreProvider", [](Ref ref) -> std::shared_ptr<McpServerConfigStore> {
      return std::make_shared<SharedPreferencesMcpServerConfigStore>(ref.watch(userPreferencesProvider));
    }};

const Provider<std::shared_ptr<ToolRegistry>> agentToolRegistryProvider{
    "agentToolRegistryProvider", [](Ref) { return std::make_shared<ToolRegistry>(); }};

}  // namespace zelk::agent
