#pragma once
#include "core/errors.h"
#include "workflow/workflow_definition.h"
#include "workflow/workflow_execution_plan.h"

#include <QString>
#include <QStringList>

namespace zelk {

// Steps that wait on each other; `cycle` lists them in the order the
// dependencies lead from the first.
class WorkflowCycleException : public ZelkException {
 public:
  explicit WorkflowCycleException(QStringList cycle);
  QString typeName() const override { return QStringLiteral("WorkflowCycleException"); }
  const QStringList& cycle() const { return m_cycle; }

 private:
  QStringList m_cycle;
};

// A step names a dependency that no step of the definition has as its id.
class UnknownStepReference : public ZelkException {
 public:
  UnknownStepReference(QString stepId, QString dependency);
  QString typeName() const override { return QStringLiteral("UnknownStepReference"); }
  const QString& stepId() const { return m_stepId; }
  const QString& dependency() const { return m_dependency; }

 private:
  QString m_stepId;
  QString m_dependency;
};

// Orders a definition's steps so that every step comes after its
// dependencies; among ready steps the definition order decides.
//
// A repeated step id is planned once, at its first position, with the
// dependencies of its last occurrence. All dependencies are checked before
// any ordering, so a definition with an unknown dependency reports the first
// one (by step, then by dependency) even when it also has a cycle.
class WorkflowDependencyResolver {
 public:
  // Throws UnknownStepReference or WorkflowCycleException.
  WorkflowExecutionPlan plan(const WorkflowDefinition& definition) const;
};

}  // namespace zelk
