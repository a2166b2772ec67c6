/*
 * Creates the agent layer's shared objects and links them by what each provider watches: the
 * config store gets the user preferences, and the server runtime gets the same registry that the
 * rest of the app reads. Tools registered by a connecting server therefore show up for every
 * reader of that registry.
 */
#include "features/agents/application/agent_providers.h"

#include "core/async/launch.h"
#include "core/platform/text_scale.h"
#include "core/platform/timer_source.h"
#include "core/state/ref.h"
#include "features/agents/application/mcp_server_config_store.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/application/tool_registry.h"

namespace zelk::agent {

const Provider<std::shared_ptr<McpServerConfigStore>> mcpServerConfigStoreProvider{
    "mcpServerConfigStoreProvider", [](Ref ref) -> std::shared_ptr<McpServerConfigStore> {
      return std::make_shared<SharedPreferencesMcpServerConfigStore>(ref.watch(userPreferencesProvider));
    }};

const Provider<std::shared_ptr<ToolRegistry>> agentToolRegistryProvider{
    "agentToolRegistryProvider", [](Ref) { return std::make_shared<ToolRegistry>(); }};

const Provider<std::shared_ptr<McpServerRuntime>> mcpServerRuntimeProvider{
    "mcpServerRuntimeProvider", [](Ref ref) {
      auto runtime = std::make_shared<McpServerRuntime>(ref.watch(agentToolRegistryProvider),
                                                        processMcpClientStarter(TimerSource::system()),
                                                        TimerSource::system());
      // The callback holds the runtime, so it still exists when disposal calls closeAll. Closing
      // is a coroutine that this plain callback cannot await, so it is launched instead.
      ref.onDispose([runtime] { async::launch(runtime->closeAll()); });
      return runtime;
    }};

}  // namespace zelk::agent
