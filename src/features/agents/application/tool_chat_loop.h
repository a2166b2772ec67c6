#pragma once
// Lets a model answer a task by calling tools: the model is asked once per
// turn, its calls run one after another through the registry, and their
// outputs go back to it until it answers without a call.
#include "features/agents/domain/tool_chat.h"

#include <QSet>

#include <memory>

namespace zelk::agent {

class ToolRegistry;

class ToolChatLoop {
 public:
  // What of one tool's output goes to the model, in characters. A server
  // decides how much its tool writes, and all of it would be sent to a
  // remote model (and paid for); the cut is said in the tool's message.
  static constexpr qsizetype kMaxToolOutputChars = 32 * 1024;

  ToolChatLoop(std::shared_ptr<ToolRegistry> registry, std::shared_ptr<ToolCallingModel> model, int maxTurns = 6);

  // Errors of the model end the run with that error; tool failures and
  // calls needing approval end it with an outcome. `onlyTools` restricts the
  // run to the tools an agent owns. The loop must outlive the run.
  QCoro::Task<ToolChatOutcome> run(QString task, std::optional<QString> systemPrompt,
                                   std::optional<QSet<QString>> onlyTools);

 private:
  std::shared_ptr<ToolRegistry> m_registry;
  std::shared_ptr<ToolCallingModel> m_model;
  int m_maxTurns;
};

}  // namespace zelk::agent
