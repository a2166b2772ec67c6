#pragma once
#include "workflow/workflow_definition.h"
#include "workflow/workflow_validation_issue.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace zelk {

// Reports what is wrong with a definition: per step a repeated id, an unknown
// command and a command needing more than the policy allows, then one
// dependency fault (an unknown dependency or a cycle). Whoever builds the
// service says which commands exist and what each needs.
class WorkflowValidationService {
 public:
  WorkflowValidationService(std::set<QString> knownCommands,
                            std::map<QString, std::set<QString>> requiredPermissions);

  // Empty when the definition is valid. Failures of the resolver other than
  // its two dependency faults reach the caller.
  std::vector<WorkflowValidationIssue> validate(const WorkflowDefinition& definition) const;

 private:
  std::set<QString> m_knownCommands;
  std::map<QString, std::set<QString>> m_requiredPermissions;
};

}  // namespace zelk
