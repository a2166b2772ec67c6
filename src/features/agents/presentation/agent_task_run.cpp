/*
 * Runs one task by building the Gemini model and driving the chat loop, and folds a missing
 * credential or an exception into the result's error text.
 */
#include "features/agents/presentation/agent_task_run.h"

#include "core/diagnostics/ai_error_text.h"
#include "features/agents/application/tool_chat_loop.h"
#include "features/agents/data/gemini_tool_model.h"

namespace zelk {

// The registry, task and agent are taken by value so that the coroutine keeps its own copies while
// suspended. The providers come as a bare pointer and must outlive their use here.
QCoro::Task<AgentTaskResult> runAgentTask(ProviderContainer* providers, std::shared_ptr<agent::ToolRegistry> registry,
                                          QString task, std::optional<agent::AgentDefinition> agent) {
  AgentTaskResult result;
  try {
    std::shared_ptr<agent::ToolCallingModel> model = co_await agent::buildGeminiToolModel(*providers);
    if (!model) {
      result.error = kNoGeminiCredentialText;
    } else {
      agent::ToolChatLoop loop(registry, model, 6);
      // An agent without tools passes an empty set, which is not the same as passing no set at
      // all.
      if (agent) {
        const QStringList names = agent->toolNames;
        result.outcome = co_await loop.run(task, agent->instructions, QSet<QString>(names.begin(), names.end()));
      } else {
        result.outcome = co_await loop.run(task, std::nullopt, std::nullopt);
      }
    }
  } catch (...) {
    result.error = QStringLiteral("Run failed: ") + aiErrorText(std::current_exception());
  }
  AgentTaskResult copy = result;
  co_return copy;
}

}  // namespace zelk
