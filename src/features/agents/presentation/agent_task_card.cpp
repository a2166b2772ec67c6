/*
 * Lays out the task field, the Run button and the labels for the last result, and holds no run
 * logic of its own. Pressing Run calls the callback given by the owner, which reads the field
 * through taskText and reports progress back through setRunState. That method rewrites the button
 * and the result labels but never the field, so typed text stays during and after a run.
 */
#include "features/agents/presentation/agent_task_card.h"

#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zelk {

namespace {

QLabel* namedLabel(const char* name, ZelkTextRole role) {
  auto* label = new QLabel;
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

}  // namespace

AgentTaskCard::AgentTaskCard(std::function<void()> onRun, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("agent-task-card"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QLabel* heading = namedLabel("agent-task-heading", ZelkTextRole::titleMedium);
  heading->setText(QStringLiteral("Ask the agent"));
  column->addWidget(heading);
  QLabel* intro = namedLabel("agent-task-intro", ZelkTextRole::bodyMedium);
  intro->setText(QStringLiteral(
      "Gemini reads the task, picks from the mounted tools, and reports what it found. Writes still need approval."));
  column->addWidget(intro);
  auto* fieldLabel = new QLabel(QStringLiteral("Task"));
  setFieldHint(fieldLabel);
  column->addWidget(fieldLabel);
  m_task = new QPlainTextEdit;
  m_task->setObjectName(QStringLiteral("agent-task-field"));
  m_task->setAccessibleName(QStringLiteral("Task"));
  // Tab moves on to the Run button instead of typing a tab character, so the keyboard can leave
  // the field.
  m_task->setTabChangesFocus(true);
  // The field grows from one to three text lines plus 18 pixels: a line spacing of 16 gives a
  // height between 34 and 66.
  const int line = m_task->fontMetrics().lineSpacing();
  m_task->setMinimumHeight(line + 18);
  m_task->setMaximumHeight(3 * line + 18);
  column->addWidget(m_task);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  m_run = new ZelkButton(QStringLiteral("Run"), std::move(onRun));
  m_run->setObjectName(QStringLiteral("agent-run"));
  row->addWidget(m_run);
  m_state = namedLabel("agent-outcome-state", ZelkTextRole::labelLarge);
  row->addWidget(m_state);
  row->addStretch(1);
  column->addLayout(row);
  m_error = namedLabel("agent-run-error", ZelkTextRole::bodyMedium);
  column->addWidget(m_error);
  m_ran = namedLabel("agent-outcome-ran", ZelkTextRole::bodySmall);
  column->addWidget(m_ran);
  m_text = namedLabel("agent-outcome-text", ZelkTextRole::bodyMedium);
  // Lets the user select and copy the answer by mouse or keyboard.
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(m_text);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ZelkCard(body));
  // Starts idle with the four result labels hidden. It has to come after all of them are created,
  // because setRunState uses each one.
  setRunState(false, std::nullopt, std::nullopt);
}

QString AgentTaskCard::taskText() const { return m_task->toPlainText(); }

// Every label is set or cleared from the arguments alone, so nothing of an earlier result survives
// a call. Passing running with no outcome and no error therefore wipes the last result while the
// button is disabled.
void AgentTaskCard::setRunState(bool running, const std::optional<agent::ToolChatOutcome>& outcome,
                         const std::optional<QString>& error) {
  m_run->setText(running ? QStringLiteral("Running...") : QStringLiteral("Run"));
  m_run->setEnabled(!running);
  // The count includes repeats: a tool that completed twice adds 2, and the "Ran:" line names it
  // twice.
  m_state->setText(outcome ? agent::toText(outcome->state) + QStringLiteral(" · %1 tools").arg(outcome->executedTools.size())
                           : QString());
  m_state->setVisible(outcome.has_value());
  m_error->setText(error.value_or(QString()));
  m_error->setVisible(error.has_value());
  const bool ran = outcome && !outcome->executedTools.isEmpty();
  m_ran->setText(ran ? QStringLiteral("Ran: ") + outcome->executedTools.join(QStringLiteral(", ")) : QString());
  m_ran->setVisible(ran);
  // An outcome may come without text, as when it awaits approval; the label is then hidden so that
  // it leaves no empty gap.
  const bool text = outcome && outcome->text && !outcome->text->isEmpty();
  m_text->setText(text ? *outcome->text : QString());
  m_text->setVisible(text);
}

}  // namespace zelk
