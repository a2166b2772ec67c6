#pragma once
// Stands in the centre pane for a workspace screen whose part of the
// program is not built yet, and names that screen.
#include <QWidget>

namespace zelk {

class WorkspaceStandInPage final : public QWidget {
  Q_OBJECT

 public:
  // `screen` is the screen's name in the program ("CharacterWorkspaceScreen"),
  // which is also the page's object name after "workspace-stand-in-".
  WorkspaceStandInPage(const QString& screen, const QString& title, QWidget* parent = nullptr);
};

}  // namespace zelk
