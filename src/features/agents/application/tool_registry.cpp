/*
 * Holds the tools in registration order, one per name, and runs them by name. Invoking checks in
 * turn that the tool exists, is read-only and has an executor, and reports each outcome as a
 * status instead of throwing.
 */
#include "features/agents/application/tool_registry.h"

#include <nlohmann/json.hpp>

namespace zelk::agent {

// Replacing in place keeps the tool's position in the list.
void ToolRegistry::registerTool(AgentTool tool) {
  for (AgentTool& existing : m_tools) {
    if (existing.name == tool.name) {
      existing = std::move(tool);
      return;
    }
  }
  m_tools.push_back(std::move(tool));
}

void ToolRegistry::unregisterTool(const QString& name) {
  std::erase_if(m_tools, [&name](const AgentTool& tool) { return tool.name == name; });
}

QCoro::Task<ToolInvocationResult> ToolRegistry::invokeAsync(QString name, Json arguments) const {
  const auto found =
      std::find_if(m_tools.begin(), m_tools.end(), [&name](const AgentTool& tool) { return tool.name == name; });
  if (found == m_tools.end()) co_return ToolInvocationResult{ToolInvocationStatus::unknownTool, {}};
  // Checked before the executor is touched, so a tool that is not read-only never runs through
  // this method.
  if (found->risk != ToolRisk::readOnly) co_return ToolInvocationResult{ToolInvocationStatus::approvalRequired, {}};
  // A copy: the registry may change while the tool runs.
  const ToolExecutor executor = found->executor;
  if (!executor) co_return ToolInvocationResult{ToolInvocationStatus::failed, QStringLiteral("Tool has no executor")};
  // Stays empty when the executor throws, which sets that case apart from a tool that answered
  // with ok false and its own text.
  std::optional<ToolResult> result;
  try {
    result = co_await executor(std::move(arguments));
  } catch (...) {
  }
  if (!result) co_return ToolInvocationResult{ToolInvocationStatus::failed, QStringLiteral("Tool execution failed")};
  co_return ToolInvocationResult{result->ok ? ToolInvocationStatus::completed : ToolInvocationStatus::failed,
                                 result->content};
}

}  // namespace zelk::agent
