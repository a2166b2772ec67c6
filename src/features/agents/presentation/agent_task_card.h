#pragma once
// The task area of the agent screens: the task field, "Run", and the outcome
// or error of the last run. It keeps the field's text across updates.
#include "features/agents/domain/tool_chat.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace zelk {

class ZelkButton;

class AgentTaskCard final : public QWidget {
  Q_OBJECT

 public:
  explicit AgentTaskCard(std::function<void()> onRun, QWidget* parent = nullptr);

  QString taskText() const;
  void setRunState(bool running, const std::optional<agent::ToolChatOutcome>& outcome, const std::optional<QString>& error);

 private:
  QPlainTextEdit* m_task;
  ZelkButton* m_run;
  QLabel* m_state;
  QLabel* m_error;
  QLabel* m_ran;
  QLabel* m_text;
};

}  // namespace zelk
