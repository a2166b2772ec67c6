#pragma once
// The centre pane of the workspace. With nothing selected it shows the open
// project's overview poster (empty without an open project).
#include <QFrame>

namespace zelk {

class ProviderContainer;

class WorkspacePanel final : public QFrame {
  Q_OBJECT

 public:
  explicit WorkspacePanel(ProviderContainer& providers, QWidget* parent = nullptr);
};

}  // namespace zelk
