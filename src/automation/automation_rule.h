#pragma once
#include "automation/workflow_trigger.h"

#include <QString>

namespace zelk {

// A named rule that runs on a kind of event. Rules are drafted by the studio
// screens and handed on; nothing stores or runs them yet. The rule editor and
// the rule templates put the id of the workflow to run into `name`.
struct AutomationRule {
  QString id;
  WorkflowTrigger trigger;
  QString name;
  bool enabled = false;

  bool operator==(const AutomationRule&) const = default;
};

}  // namespace zelk
