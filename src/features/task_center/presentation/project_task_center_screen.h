#pragma once
// The task centre of the open project: the task centre over the session's
// job queue, built afresh for each new queue, or a title bar and a line
// asking to open a project while none is open.
#include <QWidget>

#include <memory>

namespace zelk {

class BackgroundJobQueue;
class ProviderContainer;
class ProviderWatcher;
class QueueTaskCenter;

class ProjectTaskCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit ProjectTaskCenterScreen(ProviderContainer& providers, QWidget* parent = nullptr);
  ~ProjectTaskCenterScreen() override;

  // None while no project is open.
  QueueTaskCenter* queueTaskCenter() const { return m_queueCenter; }

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  std::shared_ptr<BackgroundJobQueue> m_queue;
  QWidget* m_page = nullptr;
  QueueTaskCenter* m_queueCenter = nullptr;
};

}  // namespace zelk
