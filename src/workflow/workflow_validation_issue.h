#pragma once
#include <QString>

#include <optional>

namespace zelk {

struct WorkflowValidationIssue {
  QString code;
  QString message;
  std::optional<QString> stepId;

  // "[code] @step message", or "[code] message" without a step.
  QString toString() const;

  bool operator==(const WorkflowValidationIssue&) const = default;
};

}  // namespace zelk
