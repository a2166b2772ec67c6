/*
 * Declares the explorer pane, a WorkspacePane with a fixed identity.
 */
#pragma once
#include "features/workspace/presentation/workspace_pane.h"

namespace zelk {

class ExplorerPanel final : public WorkspacePane {
  Q_OBJECT

 public:
  explicit ExplorerPanel(QWidget* parent = nullptr);
};

}  // namespace zelk
