#pragma once
// The conversation of a tool-calling run and the contract of the model
// behind it.
#include "core/json/json.h"
#include "features/agents/domain/agent_tool.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace zelk::agent {

enum class ToolChatRole { system, user, assistant, tool };

struct ToolCallSpec {
  // Never empty.
  QString name;
  // A JSON object; empty when the model gave none.
  Json arguments = Json::object();
  std::optional<QString> id;
};

struct ToolChatMessage {
  ToolChatRole role = ToolChatRole::user;
  QString content;
  // Assistant messages: the calls of that reply.
  std::vector<ToolCallSpec> toolCalls{};
  // Tool messages: the call answered and the tool that ran.
  std::optional<QString> toolCallId{};
  std::optional<QString> toolName{};
  // Assistant messages: what the model needs back on later turns, unchanged.
  std::optional<Json> metadata{};
};

struct ToolChatReply {
  std::optional<QString> text;
  std::vector<ToolCallSpec> toolCalls;
  std::optional<Json> metadata;
};

// Shown to the user by these names.
enum class AgentState { done, awaitingApproval, failed };
QString toText(AgentState state);

struct ToolChatOutcome {
  AgentState state = AgentState::done;
  // done: the final text; failed: the failure; none for awaitingApproval.
  std::optional<QString> text;
  // Tools that ran and completed, in order, repeats included.
  QStringList executedTools;
};

// The tools a run offers: the same list, by identity, on every turn, so a
// model can build what it sends for them once.
using OfferedTools = std::shared_ptr<const std::vector<AgentTool>>;

class ToolCallingModel {
 public:
  virtual ~ToolCallingModel() = default;
  // One reply to the conversation so far; failures are raised.
  virtual QCoro::Task<ToolChatReply> next(std::vector<ToolChatMessage> messages, OfferedTools tools) = 0;
};

}  // namespace zelk::agent
