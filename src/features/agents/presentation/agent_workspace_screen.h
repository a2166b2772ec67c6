#pragma once
// Where the user gives an agent a task: it connects the enabled MCP servers,
// lists the mounted tools and the agents derived from them, and runs a task
// for the chosen agent. Tools and agents are app-wide; no project is needed.
#include "features/agents/domain/agent_definition.h"
#include "features/agents/domain/tool_chat.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelk {

class AgentTaskCard;
class ProviderContainer;

namespace agent {
class ToolRegistry;
}

class AgentWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit AgentWorkspaceScreen(ProviderContainer& providers, QWidget* parent = nullptr);

  // Builds the picker, tools and agents cards again from the registry.
  void rebuild();
  void run();

 private:
  std::optional<agent::AgentDefinition> currentAgent() const;
  void finishRun(std::optional<agent::ToolChatOutcome> outcome, std::optional<QString> error);
  QWidget* buildParts();

  ProviderContainer& m_providers;
  std::shared_ptr<agent::ToolRegistry> m_registry;
  AgentTaskCard* m_card;
  QVBoxLayout* m_column;
  QWidget* m_parts = nullptr;
  std::vector<agent::AgentDefinition> m_agents;
  std::optional<QString> m_selectedAgentId;
  bool m_running = false;
  std::optional<agent::ToolChatOutcome> m_outcome;
  std::optional<QString> m_error;
};

}  // namespace zelk
