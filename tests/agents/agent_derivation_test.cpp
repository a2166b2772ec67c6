// Agents derived from the registered tools, the demonstration set and the
// panel that counts it.
#include "agent_test_support.h"

#include "features/agents/application/agent_from_tools.h"
#include "features/agents/application/agent_orchestrator.h"
#include "features/agents/application/demo_agents.h"
#include "features/agents/presentation/agent_platform_panel.h"
#include "features/agents/presentation/mcp_servers_screen.h"

#include <QLabel>

namespace zelk {
namespace {

using agent::AgentDefinition;
using agent::ToolRisk;

// Checks pure derivations by turning each result into a plain list and comparing it whole, so a
// wrong order, a missing entry or an extra one fails alike. Tables of cases drive the agents
// derived from a tool registry and the ids made from server labels. Between them, fixed
// expectations pin the orchestrator's order, the demonstration agents with their tools, and the
// panel's labels.
struct DeriveCase {
  const char* name;
  std::vector<std::pair<const char*, ToolRisk>> tools;
  // id, name, tools joined by ",".
  std::vector<std::tuple<const char*, const char*, const char*>> agents;
};

TEST(AgentFromToolsTest, GroupsReadOnlyToolsByTheTextBeforeTheFirstFullStop) {
  // Only read-only tools count, so docs.write is left out and a registry of write tools yields no
  // agents. A name without a full stop, or with nothing before it, goes to the tools group, as
  // "ping" and ".hidden" do. The last case shows that groups are ordered by display name, not id:
  // "A z" comes before "AB" because a space sorts before B, whereas by id aB would precede a_z,
  // since B sorts before the underscore.
  const std::vector<DeriveCase> cases{
      {"only write tools", {{"fs.write", ToolRisk::write}, {"ping", ToolRisk::write}}, {}},
      {"groups sorted by name",
       {{"fs.list", ToolRisk::readOnly},
        {"docs.read", ToolRisk::readOnly},
        {"ping", ToolRisk::readOnly},
        {"docs.write", ToolRisk::write},
        {"docs.search", ToolRisk::readOnly}},
       {{"mcp.docs", "Docs assistant", "docs.read,docs.search"},
        {"mcp.fs", "Fs assistant", "fs.list"},
        {"mcp.tools", "Tools assistant", "ping"}}},
      {"a leading full stop",
       {{".hidden", ToolRisk::readOnly}, {"ping", ToolRisk::readOnly}},
       {{"mcp.tools", "Tools assistant", ".hidden,ping"}}},
      {"names compared by code units",
       {{"ab.y", ToolRisk::readOnly}, {"aB.x", ToolRisk::readOnly}, {"file_system.read", ToolRisk::readOnly},
        {"a_z.w", ToolRisk::readOnly}},
       {{"mcp.a_z", "A z assistant", "a_z.w"},
        {"mcp.aB", "AB assistant", "aB.x"},
        {"mcp.ab", "Ab assistant", "ab.y"},
        {"mcp.file_system", "File system assistant", "file_system.read"}}},
  };
  for (const DeriveCase& c : cases) {
    // A fresh registry for each case, so tools of an earlier row cannot form groups in a later
    // one.
    agent::ToolRegistry registry;
    for (const auto& [name, risk] : c.tools) registry.registerTool({QString::fromLatin1(name), {}, {}, risk, {}});
    std::vector<std::tuple<QString, QString, QString>> derived;
    for (const AgentDefinition& made : agent::AgentFromTools::derive(registry)) {
      derived.emplace_back(made.id, made.name, made.toolNames.join(QLatin1Char(',')));
    }
    std::vector<std::tuple<QString, QString, QString>> expected;
    for (const auto& [id, name, tools] : c.agents) {
      expected.emplace_back(QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(tools));
    }
    EXPECT_EQ(derived, expected) << c.name;
  }

  // The table leaves out the instructions, so one group checks them here: the prefix "docs" is
  // worked into the sentence.
  agent::ToolRegistry registry;
  registry.registerTool({QStringLiteral("docs.read"), {}, {}, ToolRisk::readOnly, {}});
  EXPECT_EQ(agent::AgentFromTools::derive(registry).front().instructions,
            QStringLiteral("You answer using the docs tools. Read what you need, cite the file or path you read, and "
                           "say so plainly when a tool cannot answer the question."));
}

TEST(AgentOrchestratorTest, KeepsRegistrationOrderAndReplacesAnAgentInItsPlace) {
  agent::AgentOrchestrator orchestrator;
  orchestrator.registerAgent({QStringLiteral("a"), QStringLiteral("A"), {}, {}});
  orchestrator.registerAgent({QStringLiteral("b"), QStringLiteral("B"), {}, {}});
  // The second "a" takes the first one's slot, giving a=A2, b=B; removing and appending would give
  // b=B, a=A2.
  orchestrator.registerAgent({QStringLiteral("a"), QStringLiteral("A2"), {}, {}});
  QStringList names;
  for (const AgentDefinition& known : orchestrator.agents()) names << known.id + QLatin1Char('=') + known.name;
  EXPECT_EQ(names, (QStringList{"a=A2", "b=B"}));

  const std::vector<AgentDefinition> demo = agent::DemoAgents::orchestrator().agents();
  // Asserted rather than expected, because the next lines index both entries.
  ASSERT_EQ(demo.size(), 2u);
  EXPECT_EQ(demo[0], (AgentDefinition{"researcher", "Researcher", "You research the Zelk Cube universe.", {"search"}}));
  EXPECT_EQ(demo[1], (AgentDefinition{"editor", "Editor", "You edit and summarize prose.", {"summarize"}}));
  QStringList tools;
  // The two names listed here, search and summarize, are the ones the demonstration agents refer
  // to, so renaming a tool means changing its agent as well.
  for (const agent::AgentTool& tool : agent::DemoAgents::registry().descriptors()) {
    tools << tool.name + QLatin1Char(':') + tool.description + QLatin1Char(':') + tool.requiredParameters.join(',');
    EXPECT_EQ(tool.risk, ToolRisk::readOnly);
  }
  EXPECT_EQ(tools, (QStringList{"search:Search the knowledge base:query", "summarize:Summarize a body of text:text"}));

  // The panel shows the numbers it is given; 2 and 0 are literals here and are not taken from the
  // demonstration set.
  AgentPlatformPanel panel(2, 0);
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("agent-platform-title"))->text(), QStringLiteral("AI Agents"));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("agent-platform-title"))->font().pixelSize(), 20);
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("agent-platform-agents"))->text(), QStringLiteral("Agents: 2"));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("agent-platform-running"))->text(), QStringLiteral("Running: 0"));
}

TEST(McpServerIdTest, MakesIdsFromLabelsAndNumbersTakenOnes) {
  // Each run of other characters becomes one hyphen and the ends are trimmed, so "  --Docs &
  // Notes!! " gives docs-notes. Letters outside ASCII count as such characters: the leading Ü is
  // dropped and the ï becomes a hyphen. If nothing is left the id is "server". Numbering starts at
  // 2 and skips taken ids, so with filesystem and filesystem-2 in use the next is filesystem-3.
  const std::vector<std::tuple<const char*, QStringList, const char*>> cases{
      {"My Tools", {}, "my-tools"},
      {"  --Docs & Notes!! ", {}, "docs-notes"},
      {"?!", {}, "server"},
      {"?!", {"server"}, "server-2"},
      {"filesystem", {"filesystem", "filesystem-2"}, "filesystem-3"},
      {"Ünïcode", {}, "n-code"},
  };
  for (const auto& [base, taken, expected] : cases) {
    EXPECT_EQ(uniqueMcpServerId(QString::fromUtf8(base), taken), QString::fromLatin1(expected)) << base;
  }
}

}  // namespace
}  // namespace zelk
