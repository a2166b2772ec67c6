#pragma once
#include "workflow/workflow_policy.h"
#include "workflow/workflow_step.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zelk {

// A named, versioned list of steps. Steps keep their definition order; ids are
// meant to be unique, and validation reports those that are not.
struct WorkflowDefinition {
  QString name;
  int version = 1;
  std::vector<WorkflowStep> steps;
  // Carried for the workflow screens, which always leave them empty.
  QStringList inputs;
  QStringList outputs;
  WorkflowPolicy policy;

  bool operator==(const WorkflowDefinition&) const = default;
};

}  // namespace zelk
