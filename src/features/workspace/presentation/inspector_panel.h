#pragma once
#include "features/workspace/presentation/workspace_pane.h"

namespace zelk {

class InspectorPanel final : public WorkspacePane {
  Q_OBJECT

 public:
  explicit InspectorPanel(QWidget* parent = nullptr);
};

}  // namespace zelk
