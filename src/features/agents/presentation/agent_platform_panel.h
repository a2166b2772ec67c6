#pragma once
#include <QWidget>

namespace zelk {

// The agent figures of a studio: how many agents it has and how many run.
class AgentPlatformPanel final : public QWidget {
  Q_OBJECT

 public:
  AgentPlatformPanel(int agentCount, int runningCount, QWidget* parent = nullptr);
};

}  // namespace zelk
