// The registry's one safety rule and its failure texts.
#include "agent_test_support.h"

namespace zelk {
namespace {

using agent::ToolInvocationStatus;
using agent::ToolRisk;
using testing::blockingWait;
using testing::recordingTool;

// Puts ToolRegistry through the outcomes of a call and then through changes to its list of tools.
// Each table case makes at most one tool named "t", registers it and invokes that name, and then
// compares status, text and how often the tool really ran. Failures have to arrive as results,
// since an exception would pass through blockingWait and end the test. The second test registers,
// replaces and removes tools and looks at the descriptors in between.
TEST(ToolRegistryTest, OnlyReadOnlyToolsRunAndEveryFailureIsAResult) {
  const struct {
    const char* name;
    // A plain function pointer, which works because the lambdas capture nothing; the counter comes
    // in as an argument. An empty optional means that nothing is registered.
    std::optional<agent::AgentTool> (*tool)(std::shared_ptr<int>);
    ToolInvocationStatus status;
    QString output;
    // Separates failures with the same status: a missing executor fails with 0 runs, a tool that
    // reports failure or throws with 1.
    int executions;
  } cases[] = {
      {"nothing registered", [](std::shared_ptr<int>) { return std::optional<agent::AgentTool>(); },
       ToolInvocationStatus::unknownTool, QString(), 0},
      {"a write tool is never run",
       [](std::shared_ptr<int> calls) { return std::optional(recordingTool("t", ToolRisk::write, calls)); },
       ToolInvocationStatus::approvalRequired, QString(), 0},
      {"a write tool without an executor",
       [](std::shared_ptr<int>) { return std::optional(agent::AgentTool{"t", "", {}, ToolRisk::write, {}}); },
       ToolInvocationStatus::approvalRequired, QString(), 0},
      {"a read-only tool without an executor",
       [](std::shared_ptr<int>) { return std::optional(agent::AgentTool{"t", "", {}, ToolRisk::readOnly, {}}); },
       ToolInvocationStatus::failed, QStringLiteral("Tool has no executor"), 0},
      {"a read-only tool that succeeds",
       [](std::shared_ptr<int> calls) { return std::optional(recordingTool("t", ToolRisk::readOnly, calls)); },
       ToolInvocationStatus::completed, QStringLiteral("output"), 1},
      {"a tool reporting failure gives its text",
       [](std::shared_ptr<int> calls) {
         // The false marks a failure the tool reports itself, and its text is passed on. A
         // throwing executor gives the fixed text "Tool execution failed" instead.
         return std::optional(recordingTool("t", ToolRisk::readOnly, calls, {false, QStringLiteral("no such file")}));
       },
       ToolInvocationStatus::failed, QStringLiteral("no such file"), 1},
      {"a throwing executor",
       [](std::shared_ptr<int> calls) { return std::optional(recordingTool("t", ToolRisk::readOnly, calls, {}, true)); },
       ToolInvocationStatus::failed, QStringLiteral("Tool execution failed"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent::ToolRegistry registry;
    auto calls = std::make_shared<int>(0);
    // The tool is built with this case's counter, so the runs counted below belong to this case
    // alone.
    if (auto tool = c.tool(calls)) registry.registerTool(std::move(*tool));
    const agent::ToolInvocationResult result =
        blockingWait(registry.invokeAsync(QStringLiteral("t"), Json{{"path", "a.txt"}}));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(*calls, c.executions);
  }
}

TEST(ToolRegistryTest, AReplacedToolKeepsItsPlaceAndDescriptorsAreASnapshot) {
  agent::ToolRegistry registry;
  EXPECT_TRUE(registry.descriptors().empty());
  auto calls = std::make_shared<int>(0);
  registry.registerTool(recordingTool("a", ToolRisk::write, calls));
  registry.registerTool(recordingTool("b", ToolRisk::write, calls));
  const std::vector<agent::AgentTool> before = registry.descriptors();
  // Registering a taken name replaces the tool where it stands: "a" stays before "b" and does not
  // move to the end.
  registry.registerTool(recordingTool("a", ToolRisk::readOnly, calls));
  // Removing an unknown name changes nothing, so two tools remain.
  registry.unregisterTool(QStringLiteral("missing"));
  const std::vector<agent::AgentTool> after = registry.descriptors();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].name, QStringLiteral("a"));
  EXPECT_EQ(after[0].risk, ToolRisk::readOnly);
  EXPECT_EQ(after[1].name, QStringLiteral("b"));
  // The earlier list still shows the old risk, so descriptors returns a copy that later changes do
  // not reach.
  EXPECT_EQ(before[0].risk, ToolRisk::write);
  registry.unregisterTool(QStringLiteral("a"));
  // Once removed, "a" is reported like a name that was never registered.
  EXPECT_EQ(blockingWait(registry.invokeAsync(QStringLiteral("a"), Json::object())).status,
            ToolInvocationStatus::unknownTool);
}

}  // namespace
}  // namespace zelk
