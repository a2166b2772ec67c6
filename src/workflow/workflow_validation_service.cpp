/*
 * Checks a workflow definition in two passes and collects issues instead of stopping at the first.
 * One pass walks the steps in order and tests each against the ids seen so far, the command set
 * and the permission map. The other hands the whole definition to the dependency resolver and
 * turns its two dependency exceptions into issues.
 */
#include "workflow/workflow_validation_service.h"

#include "workflow/workflow_dependency_resolver.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace zelk {

namespace {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A std::set iterates in sorted order, so equal sets give equal text.
QString listed(const std::set<QString>& texts) {
  return QLatin1Char('[') + QStringList(texts.begin(), texts.end()).join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

WorkflowValidationService::WorkflowValidationService(std::set<QString> knownCommands,
                                                     std::map<QString, std::set<QString>> requiredPermissions)
    : m_knownCommands(std::move(knownCommands)), m_requiredPermissions(std::move(requiredPermissions)) {}

std::vector<WorkflowValidationIssue> WorkflowValidationService::validate(const WorkflowDefinition& definition) const {
  std::vector<WorkflowValidationIssue> issues;
  const std::set<QString>& allowed = definition.policy.allowedPermissions;
  QSet<QString> seen;
  for (const WorkflowStep& step : definition.steps) {
    // The first step with an id passes; three steps named "a" give two issues.
    if (seen.contains(step.id)) {
      issues.push_back({QStringLiteral("unique_step_ids"), QStringLiteral("duplicate step id ") + quoted(step.id),
                        step.id});
    }
    seen.insert(step.id);
    if (!m_knownCommands.contains(step.command)) {
      issues.push_back({QStringLiteral("known_commands"), QStringLiteral("unknown command ") + quoted(step.command),
                        step.id});
    }
    const auto required = m_requiredPermissions.find(step.command);
    // std::includes needs both ranges sorted alike, which the two sets guarantee. A command absent
    // from the map requires nothing.
    if (required != m_requiredPermissions.end() &&
        !std::includes(allowed.begin(), allowed.end(), required->second.begin(), required->second.end())) {
      issues.push_back({QStringLiteral("permission_compatibility"),
                        quoted(step.command) + QStringLiteral(" requires ") + listed(required->second) +
                            QStringLiteral(" beyond policy ") + listed(allowed),
                        step.id});
    }
  }

  try {
    // The plan itself is dropped; the call is made for what it throws. One throw ends it, so at
    // most one dependency issue is added, after the step issues.
    WorkflowDependencyResolver().plan(definition);
  } catch (const WorkflowCycleException& cycle) {
    issues.push_back({QStringLiteral("acyclic_dependencies"), cycle.toString(), std::nullopt});
  } catch (const UnknownStepReference& unknown) {
    issues.push_back({QStringLiteral("unknown_dependency"), unknown.toString(), unknown.stepId()});
  }
  return issues;
}

}  // namespace zelk
