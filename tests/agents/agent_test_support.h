#pragma once
// Tools and a scripted model for tests of the tool registry and chat loop.
#include "features/agents/application/tool_chat_loop.h"
#include "features/agents/application/tool_registry.h"
#include "support/async/blocking_wait.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zelk::testing {

// A tool whose executor notes each call and answers `result`, or throws
// when `throws` is set.
inline agent::AgentTool recordingTool(const QString& name, agent::ToolRisk risk, std::shared_ptr<int> calls,
                                      agent::ToolResult result = {true, QStringLiteral("output")},
                                      bool throws = false) {
  agent::AgentTool tool{name, QStringLiteral("does ") + name, {}, risk, {}};
  tool.executor = [calls, result, throws](Json) -> QCoro::Task<agent::ToolResult> {
    ++*calls;
    if (throws) throw std::runtime_error("tool broke");
    return [](agent::ToolResult answer) -> QCoro::Task<agent::ToolResult> { co_return answer; }(result);
  };
  return tool;
}

// Answers with the scripted replies in order; the last one repeats.
class ScriptedToolModel final : public agent::ToolCallingModel {
 public:
  explicit ScriptedToolModel(std::vector<agent::ToolChatReply> replies) : m_replies(std::move(replies)) {}

  QCoro::Task<agent::ToolChatReply> next(std::vector<agent::ToolChatMessage> messages,
                                         agent::OfferedTools tools) override {
    conversations.push_back(std::move(messages));
    offered.push_back(tools);
    const std::size_t turn = std::min(conversations.size() - 1, m_replies.size() - 1);
    // A copy: QCoro moves from what co_return names.
    agent::ToolChatReply reply = m_replies[turn];
    co_return reply;
  }

  std::vector<std::vector<agent::ToolChatMessage>> conversations;
  std::vector<agent::OfferedTools> offered;

 private:
  std::vector<agent::ToolChatReply> m_replies;
};

inline agent::ToolCallSpec toolCall(const QString& name, const char* id = nullptr) {
  return {name, Json::object(), id ? std::optional<QString>(QString::fromLatin1(id)) : std::nullopt};
}

}  // namespace zelk::testing
