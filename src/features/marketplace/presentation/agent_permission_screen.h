#pragma once
// The permissions an agent asks for. The optional one has a switch that
// only remembers its value while the screen is shown; nothing reads it, and
// the two buttons stay disabled.
#include <QWidget>

namespace zelk {

class AgentPermissionScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit AgentPermissionScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
