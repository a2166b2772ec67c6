#pragma once
#include <QString>
#include <QStringList>

#include <map>

namespace zelk {

// The order in which a definition's steps may run, with each step's
// dependencies. Holds its own copies, independent of the definition.
struct WorkflowExecutionPlan {
  std::map<QString, QStringList> dependencies;
  QStringList order;
};

}  // namespace zelk
