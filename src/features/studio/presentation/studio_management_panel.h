#pragma once
#include <QWidget>

namespace zelk {

// A studio's name and plan.
class StudioManagementPanel final : public QWidget {
  Q_OBJECT

 public:
  StudioManagementPanel(const QString& studioName, const QString& plan, QWidget* parent = nullptr);
};

// The studio's management panel with its agents, tasks and workspace.
class StudioCommandCenter final : public QWidget {
  Q_OBJECT

 public:
  struct Figures {
    QString studioName;
    QString plan;
    int agentCount = 0;
    int runningAgentCount = 0;
    int taskCount = 0;
    QString workspaceName;
  };

  explicit StudioCommandCenter(const Figures& figures, QWidget* parent = nullptr);
};

}  // namespace zelk
