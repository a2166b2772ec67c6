#pragma once
// One agent task as both agent screens run it: a Gemini tool model from the
// stored settings, then the chat loop over the app-wide registry.
#include "features/agents/domain/agent_definition.h"
#include "features/agents/domain/tool_chat.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

namespace agent {
class ToolRegistry;
}

inline const QString kNoGeminiCredentialText =
    QStringLiteral("No Gemini credential yet. Add one in AI Providers, then run again.");

struct AgentTaskResult {
  std::optional<agent::ToolChatOutcome> outcome;
  std::optional<QString> error;
};

// Never throws: failures come back as the error text. Without an agent every
// registered tool is offered and no system prompt is sent.
QCoro::Task<AgentTaskResult> runAgentTask(ProviderContainer* providers, std::shared_ptr<agent::ToolRegistry> registry,
                                          QString task, std::optional<agent::AgentDefinition> agent);

}  // namespace zelk
