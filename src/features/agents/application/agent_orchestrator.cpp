/*
 * Keeps one agent per id in a plain list: registering looks the id up first, overwrites a match
 * where it stands and otherwise appends.
 */
#include "features/agents/application/agent_orchestrator.h"

#include <algorithm>

namespace zelk::agent {

void AgentOrchestrator::registerAgent(AgentDefinition agent) {
  const auto same = std::find_if(m_agents.begin(), m_agents.end(),
                                 [&agent](const AgentDefinition& known) { return known.id == agent.id; });
  if (same != m_agents.end()) {
    *same = std::move(agent);
  } else {
    m_agents.push_back(std::move(agent));
  }
}

}  // namespace zelk::agent
