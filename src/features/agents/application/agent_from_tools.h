#pragma once
// Agents derived from the registered tools: one per group of read-only tools,
// the group being the text before the first full stop of a tool's name (an
// MCP server's prefix). Write tools never belong to a derived agent.
#include "features/agents/domain/agent_definition.h"

#include <vector>

namespace zelk::agent {

class ToolRegistry;

struct AgentFromTools {
  // Sorted by name, comparing code units. Reads the registry only.
  static std::vector<AgentDefinition> derive(const ToolRegistry& registry);
};

}  // namespace zelk::agent
