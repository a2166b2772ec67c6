/*
 * Maps each trigger type to a fixed text; a value outside the enumeration falls past the switch
 * and yields a null QString.
 */
#include "automation/workflow_trigger.h"

namespace zelk {

QString toString(WorkflowTriggerType type) {
  switch (type) {
    case WorkflowTriggerType::projectEvent: return QStringLiteral("WorkflowTriggerType.projectEvent");
    case WorkflowTriggerType::assetEvent: return QStringLiteral("WorkflowTriggerType.assetEvent");
    case WorkflowTriggerType::jobEvent: return QStringLiteral("WorkflowTriggerType.jobEvent");
  }
  return {};
}

}  // namespace zelk
