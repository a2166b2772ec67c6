#pragma once
#include "features/workspace/presentation/workspace_pane.h"

namespace zelk {

class WorkspacePanel final : public WorkspacePane {
  Q_OBJECT

 public:
  explicit WorkspacePanel(QWidget* parent = nullptr);
};

}  // namespace zelk
