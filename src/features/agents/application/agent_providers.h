#pragma once
// The agent layer's app-wide providers: they live as long as the container,
// so every screen and service gets the same store and registry.
#include "core/state/provider.h"

#include <memory>

namespace zelk::agent {

class McpServerConfigStore;
class McpServerRuntime;
class ToolRegistry;

extern const Provider<std::shared_ptr<McpServerConfigStore>> mcpServerConfigStoreProvider;
// Filled by the MCP server runtime, read by the agent screens.
extern const Provider<std::shared_ptr<ToolRegistry>> agentToolRegistryProvider;
// The connected MCP servers over that registry; disposing it disconnects
// every server (through `async::launch`).
extern const Provider<std::shared_ptr<McpServerRuntime>> mcpServerRuntimeProvider;

}  // namespace zelk::agent
