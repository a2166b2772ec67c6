#include "workflow/workflow_dependency_resolver.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace zelk {

namespace {

QString describeCycle(const QStringList& cycle) {
  return QStringLiteral("dependency cycle through [") + cycle.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString describeUnknown(const QString& stepId, const QString& dependency) {
  return QStringLiteral("step \"") + stepId + QStringLiteral("\" depends on unknown \"") + dependency +
         QLatin1Char('"');
}

// Walks from the smallest blocked step along its smallest blocked dependency
// until the walk meets itself. Only blocked steps are followed: every blocked
// step has a blocked dependency, so the walk always closes a real cycle and
// never wanders into steps that were already planned.
QStringList findCycle(const QStringList& remaining, const QHash<QString, QStringList>& dependencies) {
  QSet<QString> blocked(remaining.begin(), remaining.end());
  QString current = *std::min_element(remaining.begin(), remaining.end());
  QStringList path;
  while (true) {
    path.append(current);
    const QStringList& deps = dependencies.value(current);
    std::optional<QString> closing;
    std::optional<QString> next;
    for (const QString& dep : deps) {
      if (path.contains(dep)) {
        if (!closing || dep < *closing) closing = dep;
      } else if (blocked.contains(dep)) {
        if (!next || dep < *next) next = dep;
      }
    }
    if (closing) return path.mid(path.indexOf(*closing));
    if (!next) return path;
    current = *next;
  }
}

}  // namespace

WorkflowCycleException::WorkflowCycleException(QStringList cycle)
    : ZelkException(describeCycle(cycle)), m_cycle(std::move(cycle)) {}

UnknownStepReference::UnknownStepReference(QString stepId, QString dependency)
    : ZelkException(describeUnknown(stepId, dependency)),
      m_stepId(std::move(stepId)),
      m_dependency(std::move(dependency)) {}

WorkflowExecutionPlan WorkflowDependencyResolver::plan(const WorkflowDefinition& definition) const {
  QStringList ids;
  QHash<QString, QStringList> dependencies;
  for (const WorkflowStep& step : definition.steps) {
    if (!dependencies.contains(step.id)) ids.append(step.id);
    dependencies.insert(step.id, step.dependencies);
  }

  for (const QString& id : ids) {
    for (const QString& dep : dependencies.value(id)) {
      if (!dependencies.contains(dep)) throw UnknownStepReference(id, dep);
    }
  }

  WorkflowExecutionPlan plan;
  for (const QString& id : ids) plan.dependencies.emplace(id, dependencies.value(id));

  QStringList remaining = ids;
  QSet<QString> planned;
  while (!remaining.isEmpty()) {
    const auto ready = std::find_if(remaining.begin(), remaining.end(), [&](const QString& id) {
      const QStringList& deps = dependencies.value(id);
      return std::all_of(deps.begin(), deps.end(), [&](const QString& dep) { return planned.contains(dep); });
    });
    if (ready == remaining.end()) throw WorkflowCycleException(findCycle(remaining, dependencies));
    const QString id = *ready;
    plan.order.append(id);
    planned.insert(id);
    remaining.erase(ready);
  }
  return plan;
}

}  // namespace zelk
