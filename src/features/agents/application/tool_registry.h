#pragma once
// The tools the app offers, by name, in registration order; it runs only
// read-only tools.
#include "features/agents/domain/agent_tool.h"

#include <vector>

namespace zelk::agent {

class ToolRegistry {
 public:
  // A tool of the same name is replaced in its place.
  void registerTool(AgentTool tool);
  // Nothing happens for a name that is not registered.
  void unregisterTool(const QString& name);
  // A snapshot: later registrations do not change it.
  std::vector<AgentTool> descriptors() const { return m_tools; }

  // Never throws. A tool that is not read-only is never run and answers
  // approvalRequired; the tool is looked up at call time.
  QCoro::Task<ToolInvocationResult> invokeAsync(QString name, Json arguments) const;

 private:
  std::vector<AgentTool> m_tools;
};

}  // namespace zelk::agent
