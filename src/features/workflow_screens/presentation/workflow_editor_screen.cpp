/*
 * Turns three text fields into a WorkflowDefinition and shows how it stands as the user types.
 * Every text change runs check(), which builds a draft through workflowEditorDraft, validates it
 * when there is one, rebuilds the issue rows and picks what is visible: the issues, the incomplete
 * note, or the valid note with the save button. A click on save builds the draft again from the
 * fields and hands it to the callback.
 */
#include "features/workflow_screens/presentation/workflow_editor_screen.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/retire_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

std::optional<WorkflowDefinition> workflowEditorDraft(const QString& id, const QString& name, const QString& steps,
                                                      const QString& defaultCommand) {
  QStringList stepIds;
  // For " a, ,b,a" the split gives four pieces; the blank one is dropped and the steps become a,
  // b, a. Repeats are left for the validation service to judge.
  for (const QString& piece : steps.split(QLatin1Char(','))) {
    const QString stepId = piece.trimmed();
    if (!stepId.isEmpty()) stepIds << stepId;
  }
  // The id only decides whether there is a draft; the definition below is filled with name,
  // version and steps. A blank name does not stop a draft.
  if (id.trimmed().isEmpty() || stepIds.isEmpty()) return std::nullopt;
  WorkflowDefinition definition;
  definition.name = name.trimmed();
  definition.version = 1;
  for (const QString& stepId : stepIds) definition.steps.push_back(WorkflowStep{stepId, defaultCommand, {}, {}});
  return definition;
}

QString workflowEditorIssueText(const WorkflowValidationIssue& issue) {
  if (!issue.stepId) return QStringLiteral("• ") + issue.message;
  return QStringLiteral("• Step ") + *issue.stepId + QStringLiteral(": ") + issue.message;
}

WorkflowEditorScreen::WorkflowEditorScreen(WorkflowValidationService validation, QString defaultCommand,
                                           std::function<void(const WorkflowDefinition&)> onSave, QWidget* parent)
    : QWidget(parent),
      m_validation(std::move(validation)),
      m_defaultCommand(std::move(defaultCommand)),
      m_onSave(std::move(onSave)) {
  setObjectName(QStringLiteral("WorkflowEditorScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  // The column pointer is captured by value, so the lambda has to come after scrollingColumn has
  // set it.
  const auto field = [column](const char* key, const char* label) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(key));
    edit->setPlaceholderText(QString::fromUtf8(label));
    edit->setAccessibleName(QString::fromUtf8(label));
    column->addWidget(styledLabel(QString::fromUtf8(label), ZelkTextRole::labelLarge));
    column->addWidget(edit);
    return edit;
  };
  m_id = field("editor-id", "Workflow ID");
  m_name = field("editor-name", "Name");
  m_steps = field("editor-steps", "Steps (comma-separated ids)");
  m_issuesLabel = paletteLabel(QStringLiteral("Validation issues:"), ZelkTextRole::bodyLarge,
                               [](const ZelkPalette& palette) { return dangerText(palette); });
  m_issuesLabel->setObjectName(QStringLiteral("editor-issues"));
  m_issueList = new QWidget;
  m_issueList->setObjectName(QStringLiteral("editor-issue-list"));
  m_issueRows = new QVBoxLayout(m_issueList);
  m_issueRows->setContentsMargins(12, 0, 0, 0);
  m_issueRows->setSpacing(4);
  m_incomplete = styledLabel(kIncomplete, ZelkTextRole::bodyLarge);
  m_valid = styledLabel(QStringLiteral("Valid so far."), ZelkTextRole::bodyLarge);
  m_save = new QPushButton(QStringLiteral("Save"));
  m_save->setObjectName(QStringLiteral("editor-save"));
  setButtonVariant(m_save, QStringLiteral("filled"));
  for (QWidget* shown : {static_cast<QWidget*>(m_issuesLabel), m_issueList, static_cast<QWidget*>(m_incomplete),
                         static_cast<QWidget*>(m_valid), static_cast<QWidget*>(m_save)}) {
    column->addWidget(shown, 0, shown == m_save ? Qt::AlignLeft : Qt::Alignment());
  }
  for (QLineEdit* edit : {m_id, m_name, m_steps}) connect(edit, &QLineEdit::textChanged, this, [this] { check(); });
  // The button is visible only while check() finds no issues, so the click tests just for a draft
  // and does not validate again.
  connect(m_save, &QPushButton::clicked, this, [this] {
    const std::optional<WorkflowDefinition> definition = draft();
    if (definition && m_onSave) m_onSave(*definition);
  });
  modulePage(QStringLiteral("Workflow Editor"), body, nullptr, this);
  // Runs last because it touches the widgets made above. With empty fields it leaves just the
  // incomplete note showing.
  check();
}

std::optional<WorkflowDefinition> WorkflowEditorScreen::draft() const {
  return workflowEditorDraft(m_id->text(), m_name->text(), m_steps->text(), m_defaultCommand);
}

void WorkflowEditorScreen::check() {
  const std::optional<WorkflowDefinition> definition = draft();
  // Without a draft the list is emptied, so issues() is empty both for an incomplete draft and for
  // a valid one.
  m_issues = definition ? m_validation.validate(*definition) : std::vector<WorkflowValidationIssue>{};
  m_issuesLabel->setVisible(!m_issues.empty());
  // takeAt removes the layout item but does not delete its widget, so the old row and the item are
  // disposed of separately. It returns null once the layout is empty, which ends the loop.
  while (QLayoutItem* item = m_issueRows->takeAt(0)) {
    retireWidget(item->widget());
    delete item;
  }
  // One line per issue, in the service's order, so the user sees what to mend.
  for (const WorkflowValidationIssue& issue : m_issues) {
    auto* row = styledLabel(workflowEditorIssueText(issue), ZelkTextRole::bodyMedium);
    row->setObjectName(QStringLiteral("editor-issue"));
    row->setWordWrap(true);
    // The text can hold a step id the user typed; plain text shows "<b>" literally where QLabel
    // could otherwise read it as markup.
    row->setTextFormat(Qt::PlainText);
    m_issueRows->addWidget(row);
  }
  m_issueList->setVisible(!m_issues.empty());
  // Issues exist only when there is a draft, so the three states exclude each other: id "w" with
  // no steps lands here.
  m_incomplete->setVisible(m_issues.empty() && !definition);
  m_valid->setVisible(m_issues.empty() && definition);
  m_save->setVisible(m_issues.empty() && definition);
}

}  // namespace zelk
