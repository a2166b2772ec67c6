#pragma once
// A fixed demonstration set of two agents over a small registry of its own,
// apart from the app-wide one; nothing runs them, the agent platform panel
// shows how many there are.
namespace zelk::agent {

class AgentOrchestrator;
class ToolRegistry;

struct DemoAgents {
  // Created on first use and kept for the life of the app.
  static const ToolRegistry& registry();
  // Creates the registry first.
  static const AgentOrchestrator& orchestrator();
};

}  // namespace zelk::agent
