/*
 * Offers one text field and a save button that is visible only while the draft can be saved. Each
 * text change runs complete() again; a click runs save(), which tests complete() once more, builds
 * the rule and passes it to the callback. The checks are fixed at construction, so with one false
 * entry no typing brings the button up.
 */
#include "features/workflow_screens/presentation/rule_editor_screen.h"

#include "core/time/clock.h"
#include "design_system/zelk_qt_style.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

RuleEditorScreen::RuleEditorScreen(std::map<QString, bool> checks, std::function<void(const AutomationRule&)> onSave,
                                   const Clock& clock, QWidget* parent)
    : QWidget(parent), m_checks(std::move(checks)), m_onSave(std::move(onSave)), m_clock(clock) {
  setObjectName(QStringLiteral("RuleEditorScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  body->setObjectName(QStringLiteral("rule-editor"));
  column->addWidget(styledLabel(QStringLiteral("Workflow ID"), ZelkTextRole::labelLarge));
  m_workflow = new QLineEdit;
  m_workflow->setObjectName(QStringLiteral("editor-workflow"));
  m_workflow->setPlaceholderText(QStringLiteral("Workflow ID"));
  m_workflow->setAccessibleName(QStringLiteral("Workflow ID"));
  column->addWidget(m_workflow);
  m_save = new QPushButton(QStringLiteral("Save rule"));
  m_save->setObjectName(QStringLiteral("editor-save"));
  setButtonVariant(m_save, QStringLiteral("filled"));
  column->addWidget(m_save, 0, Qt::AlignLeft);
  // textChanged fires on changes alone, so the setVisible call below sets the starting state. Both
  // need m_workflow and m_save to exist already.
  connect(m_workflow, &QLineEdit::textChanged, this, [this] { m_save->setVisible(complete()); });
  connect(m_save, &QPushButton::clicked, this, &RuleEditorScreen::save);
  m_save->setVisible(complete());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body);
}

// An empty map of checks passes, since all_of is true for an empty range; then the text alone
// decides.
bool RuleEditorScreen::complete() const {
  return !m_workflow->text().trimmed().isEmpty() &&
         std::all_of(m_checks.begin(), m_checks.end(), [](const auto& check) { return check.second; });
}

void RuleEditorScreen::save() {
  if (!complete()) return;
  // Typing " wf-a " at clock time 1700000000000 gives the id "r-1700000000000" and the workflow
  // "wf-a". The field keeps its text, so another click drafts another rule.
  const AutomationRule rule{QStringLiteral("r-") + QString::number(m_clock.now().millisecondsSinceEpoch()),
                            WorkflowTrigger{WorkflowTriggerType::projectEvent}, m_workflow->text().trimmed(), true};
  if (m_onSave) m_onSave(rule);
}

}  // namespace zelk
