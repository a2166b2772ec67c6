/*
 * Runs a conversation between a model and the tool registry. Each turn sends the whole
 * conversation so far; a reply without calls is the answer, and otherwise the reply and the output
 * of each call are appended for the next turn. A failed call, a call that needs approval or the
 * turn limit ends the run early, and the outcome still lists the tools that had run.
 */
#include "features/agents/application/tool_chat_loop.h"

#include "features/agents/application/tool_registry.h"

namespace zelk::agent {

namespace {

// An output of 40000 characters is cut to its first 32768, followed by a note giving both numbers.
// The note comes on top of the limit.
QString boundedToolOutput(const QString& output) {
  if (output.size() <= ToolChatLoop::kMaxToolOutputChars) return output;
  return output.left(ToolChatLoop::kMaxToolOutputChars) +
         QStringLiteral("\n[Output cut: the tool returned %1 characters; only the first %2 are shown.]")
             .arg(output.size())
             .arg(ToolChatLoop::kMaxToolOutputChars);
}

}  // namespace

QString toText(AgentState state) {
  switch (state) {
    case AgentState::done: return QStringLiteral("done");
    case AgentState::awaitingApproval: return QStringLiteral("awaitingApproval");
    case AgentState::failed: return QStringLiteral("failed");
  }
  return {};
}

ToolChatLoop::ToolChatLoop(std::shared_ptr<ToolRegistry> registry, std::shared_ptr<ToolCallingModel> model,
                           int maxTurns)
    : m_registry(std::move(registry)), m_model(std::move(model)), m_maxTurns(maxTurns) {}

QCoro::Task<ToolChatOutcome> ToolChatLoop::run(QString task, std::optional<QString> systemPrompt,
                                               std::optional<QSet<QString>> onlyTools) {
  std::vector<ToolChatMessage> conversation;
  if (systemPrompt && !systemPrompt->isEmpty()) conversation.push_back({ToolChatRole::system, *systemPrompt});
  conversation.push_back({ToolChatRole::user, task});

  // Built once, so every turn offers the same tools even if servers come or go meanwhile. The
  // calls themselves are looked up in the registry as it is at that moment.
  auto offered = std::make_shared<std::vector<AgentTool>>();
  for (AgentTool& tool : m_registry->descriptors()) {
    if (!onlyTools || onlyTools->contains(tool.name)) offered->push_back(std::move(tool));
  }
  const OfferedTools tools = offered;

  QStringList executed;
  // With the default of 6 the model is asked at most six times.
  for (int turn = 0; turn < m_maxTurns; ++turn) {
    ToolChatReply reply = co_await m_model->next(conversation, tools);
    if (reply.toolCalls.empty()) co_return ToolChatOutcome{AgentState::done, reply.text.value_or(QString()), executed};
    // The assistant's message goes in before the outputs, so that each output follows the call it
    // answers; the reply's metadata travels back with it.
    conversation.push_back({ToolChatRole::assistant, reply.text.value_or(QString()), reply.toolCalls, std::nullopt,
                            std::nullopt, reply.metadata});
    for (const ToolCallSpec& call : reply.toolCalls) {
      // Leaving a tool out of the offer does not stop a model from naming it, so ownership is
      // checked again before anything runs.
      if (onlyTools && !onlyTools->contains(call.name)) {
        co_return ToolChatOutcome{
            AgentState::failed,
            QStringLiteral("The model asked for %1, which this agent does not own.").arg(call.name), executed};
      }
      const ToolInvocationResult result = co_await m_registry->invokeAsync(call.name, call.arguments);
      switch (result.status) {
        case ToolInvocationStatus::failed:
        case ToolInvocationStatus::unknownTool:
          co_return ToolChatOutcome{AgentState::failed, result.output, executed};
        // The run stops here without running the tool, and later calls of the same reply are not
        // tried.
        case ToolInvocationStatus::approvalRequired:
          co_return ToolChatOutcome{AgentState::awaitingApproval, std::nullopt, executed};
        case ToolInvocationStatus::completed: break;
      }
      // Added once per completed call, so a tool used twice appears twice.
      executed << call.name;
      conversation.push_back({ToolChatRole::tool, boundedToolOutput(result.output), {}, call.id, call.name, std::nullopt});
    }
  }
  // Reached when the last allowed turn still asked for tools; those calls have run and are in the
  // list.
  co_return ToolChatOutcome{AgentState::failed,
                            QStringLiteral("The model kept calling tools after %1 turns.").arg(m_maxTurns), executed};
}

}  // namespace zelk::agent
