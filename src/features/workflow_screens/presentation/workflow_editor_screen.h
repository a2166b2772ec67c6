#pragma once
// Drafts a workflow definition from three fields and checks it after every
// change. Nothing is stored: a valid draft goes to the save callback, when
// there is one.
#include "workflow/workflow_definition.h"
#include "workflow/workflow_validation_issue.h"
#include "workflow/workflow_validation_service.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zelk {

// The definition the fields describe: the step ids are the comma-separated
// pieces of `steps`, trimmed, empty ones dropped, order and repeats kept,
// each running `defaultCommand`; the definition carries the trimmed name.
// None without an id (after trimming) or without a step.
std::optional<WorkflowDefinition> workflowEditorDraft(const QString& id, const QString& name, const QString& steps,
                                                      const QString& defaultCommand);

// One listed issue: "• Step <id>: <message>", or "• <message>" without a step.
QString workflowEditorIssueText(const WorkflowValidationIssue& issue);

class WorkflowEditorScreen final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kIncomplete = QStringLiteral("Incomplete draft: add an ID and at least one step.");

  WorkflowEditorScreen(WorkflowValidationService validation, QString defaultCommand,
                       std::function<void(const WorkflowDefinition&)> onSave = {}, QWidget* parent = nullptr);

  // The issues of the last check.
  const std::vector<WorkflowValidationIssue>& issues() const { return m_issues; }

 private:
  std::optional<WorkflowDefinition> draft() const;
  void check();

  WorkflowValidationService m_validation;
  QString m_defaultCommand;
  std::function<void(const WorkflowDefinition&)> m_onSave;
  std::vector<WorkflowValidationIssue> m_issues;
  QLineEdit* m_id;
  QLineEdit* m_name;
  QLineEdit* m_steps;
  QLabel* m_issuesLabel;
  QWidget* m_issueList;
  QVBoxLayout* m_issueRows;
  QLabel* m_incomplete;
  QLabel* m_valid;
  QPushButton* m_save;
};

}  // namespace zelk
