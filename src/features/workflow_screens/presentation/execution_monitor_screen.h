#pragma once
#include "workflow/workflow_monitor_snapshot.h"

#include <QWidget>

namespace zelk {

// The executions of one snapshot, or "No executions".
class ExecutionMonitorScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit ExecutionMonitorScreen(const WorkflowMonitorSnapshot& snapshot, QWidget* parent = nullptr);
};

}  // namespace zelk
