/*
 * Renders an issue as one line of text, leaving the step part out when stepId is empty.
 */
#include "workflow/workflow_validation_issue.h"

namespace zelk {

QString WorkflowValidationIssue::toString() const {
  QString text = QLatin1Char('[') + code + QLatin1Char(']');
  if (stepId) text += QStringLiteral(" @") + *stepId;
  return text + QLatin1Char(' ') + message;
}

}  // namespace zelk
