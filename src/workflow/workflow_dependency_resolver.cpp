#include "workflow/workflow_dependency_resolver.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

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
// never wanders into steps that were already planned. Each step is entered at
// most once, and the path is looked up through a hash.
QStringList findCycle(const QStringList& ids, const QHash<QString, qsizetype>& positions,
                      const std::vector<QStringList>& dependencies, const std::vector<bool>& planned) {
  const QString* smallest = nullptr;
  for (qsizetype i = 0; i < ids.size(); ++i) {
    if (!planned[i] && (smallest == nullptr || ids[i] < *smallest)) smallest = &ids[i];
  }
  QString current = *smallest;
  QStringList path;
  QHash<QString, qsizetype> onPath;
  while (true) {
    onPath.insert(current, path.size());
    path.append(current);
    std::optional<QString> closing;
    std::optional<QString> next;
    for (const QString& dep : dependencies[positions.value(current)]) {
      if (onPath.contains(dep)) {
        if (!closing || dep < *closing) closing = dep;
      } else if (!planned[positions.value(dep)]) {
        if (!next || dep < *next) next = dep;
      }
    }
    if (closing) return path.mid(onPath.value(*closing));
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
  // Steps by position of their id's first occurrence.
  QStringList ids;
  QHash<QString, qsizetype> positions;
  std::vector<QStringList> dependencies;
  for (const WorkflowStep& step : definition.steps) {
    const auto known = positions.constFind(step.id);
    if (known == positions.cend()) {
      positions.insert(step.id, ids.size());
      ids.append(step.id);
      dependencies.push_back(step.dependencies);
    } else {
      dependencies[*known] = step.dependencies;
    }
  }

  for (qsizetype i = 0; i < ids.size(); ++i) {
    for (const QString& dep : dependencies[i]) {
      if (!positions.contains(dep)) throw UnknownStepReference(ids[i], dep);
    }
  }

  WorkflowExecutionPlan plan;
  for (qsizetype i = 0; i < ids.size(); ++i) plan.dependencies.emplace(ids[i], dependencies[i]);

  // The first step in definition order whose dependencies are all planned
  // runs next: a heap of ready positions, and per step the number of its
  // distinct dependencies not yet planned.
  const auto count = static_cast<std::size_t>(ids.size());
  std::vector<std::size_t> waiting(count, 0);
  std::vector<std::vector<std::size_t>> dependents(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<std::size_t> distinct;
    for (const QString& dep : dependencies[i]) distinct.push_back(static_cast<std::size_t>(positions.value(dep)));
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    waiting[i] = distinct.size();
    for (const std::size_t dep : distinct) dependents[dep].push_back(i);
  }
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i = 0; i < count; ++i) {
    if (waiting[i] == 0) ready.push(i);
  }
  std::vector<bool> planned(count, false);
  while (!ready.empty()) {
    const std::size_t next = ready.top();
    ready.pop();
    plan.order.append(ids[static_cast<qsizetype>(next)]);
    planned[next] = true;
    for (const std::size_t dependent : dependents[next]) {
      if (--waiting[dependent] == 0) ready.push(dependent);
    }
  }
  if (static_cast<std::size_t>(plan.order.size()) < count) {
    throw WorkflowCycleException(findCycle(ids, positions, dependencies, planned));
  }
  return plan;
}

}  // namespace zelk
