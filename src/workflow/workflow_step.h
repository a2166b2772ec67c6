#pragma once
#include <QString>
#include <QStringList>

namespace zelk {

// One step of a workflow: the command it names and the steps that must run
// before it.
struct WorkflowStep {
  QString id;
  QString command;
  QStringList dependencies;
  // Carried for the workflow screens, which always leave it empty.
  QStringList outputs;

  bool operator==(const WorkflowStep&) const = default;
};

}  // namespace zelk
