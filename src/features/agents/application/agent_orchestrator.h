#pragma once
// Agents by id, in registration order.
#include "features/agents/domain/agent_definition.h"

#include <vector>

namespace zelk::agent {

class AgentOrchestrator {
 public:
  // An agent with the same id is replaced in its place.
  void registerAgent(AgentDefinition agent);
  std::vector<AgentDefinition> agents() const { return m_agents; }

 private:
  std::vector<AgentDefinition> m_agents;
};

}  // namespace zelk::agent
