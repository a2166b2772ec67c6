#pragma once
#include <QString>

#include <vector>

namespace zelk {

// What the execution monitor shows: the executions known at one moment.
// Nothing runs workflows yet, so every snapshot made today is empty.
struct WorkflowMonitorSnapshot {
  struct Execution {
    QString id;
    QString workflow;
    QString status;

    bool operator==(const Execution&) const = default;
  };

  std::vector<Execution> executions;

  bool operator==(const WorkflowMonitorSnapshot&) const = default;
};

}  // namespace zelk
