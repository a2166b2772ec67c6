#pragma once
#include <QString>

namespace zelk {

enum class WorkflowTriggerType { projectEvent, assetEvent, jobEvent };

// "WorkflowTriggerType." followed by the value's name.
QString toString(WorkflowTriggerType type);

// What kind of event starts an automation rule.
struct WorkflowTrigger {
  WorkflowTriggerType type = WorkflowTriggerType::projectEvent;

  bool operator==(const WorkflowTrigger&) const = default;
};

}  // namespace zelk
