#pragma once
// The agent platform panel as a page of its own, on the canvas with room
// around it.
#include <QWidget>

namespace zelk {

class AgentPlatformPage final : public QWidget {
  Q_OBJECT

 public:
  AgentPlatformPage(int agentCount, int runningCount, QWidget* parent = nullptr);
};

}  // namespace zelk
