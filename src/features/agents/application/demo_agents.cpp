/*
 * Builds two function-local statics, each filled by a lambda on first call and then handed out by
 * const reference. The agents name their tools by text only, so those names have to match the ones
 * registered here.
 */
#include "features/agents/application/demo_agents.h"

#include "features/agents/application/agent_orchestrator.h"
#include "features/agents/application/tool_registry.h"

namespace zelk::agent {

const ToolRegistry& DemoAgents::registry() {
  static const ToolRegistry tools = [] {
    ToolRegistry made;
    // The empty last field leaves the tool without an executor; invoking it through the registry
    // would give a failed result.
    made.registerTool({QStringLiteral("search"), QStringLiteral("Search the knowledge base"),
                       {QStringLiteral("query")}, ToolRisk::readOnly, {}});
    made.registerTool({QStringLiteral("summarize"), QStringLiteral("Summarize a body of text"),
                       {QStringLiteral("text")}, ToolRisk::readOnly, {}});
    return made;
  }();
  return tools;
}

const AgentOrchestrator& DemoAgents::orchestrator() {
  static const AgentOrchestrator agents = [] {
    // Finishing the registry before this static makes it outlive the agents, since statics are
    // destroyed in reverse order of construction.
    registry();
    AgentOrchestrator made;
    made.registerAgent({QStringLiteral("researcher"), QStringLiteral("Researcher"),
                        QStringLiteral("You research the Zelk Cube universe."), {QStringLiteral("search")}});
    made.registerAgent({QStringLiteral("editor"), QStringLiteral("Editor"),
                        QStringLiteral("You edit and summarize prose."), {QStringLiteral("summarize")}});
    return made;
  }();
  return agents;
}

}  // namespace zelk::agent
