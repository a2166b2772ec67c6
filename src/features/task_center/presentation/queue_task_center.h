#pragma once
// The task centre for one queue: owns the controller over that queue for as
// long as it lives. A different queue needs a new QueueTaskCenter.
#include <QWidget>

#include <memory>

namespace zelk {

class BackgroundJobController;
class BackgroundJobQueue;
class TaskCenterScreen;

class QueueTaskCenter final : public QWidget {
  Q_OBJECT

 public:
  explicit QueueTaskCenter(BackgroundJobQueue& queue, QWidget* parent = nullptr);
  ~QueueTaskCenter() override;

  BackgroundJobQueue& queue() const { return m_queue; }
  BackgroundJobController& controller() const { return *m_controller; }
  TaskCenterScreen* screen() const { return m_screen; }

 private:
  BackgroundJobQueue& m_queue;
  std::unique_ptr<BackgroundJobController> m_controller;
  TaskCenterScreen* m_screen;
};

}  // namespace zelk
