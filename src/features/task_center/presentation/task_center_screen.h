#pragma once
// The task centre: how many background jobs are active and, while there are
// none, the empty state. Follows its controller.
#include <QWidget>

class QLabel;

namespace zelk {

class BackgroundJobController;

class TaskCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit TaskCenterScreen(BackgroundJobController& controller, QWidget* parent = nullptr);

 private:
  void refresh();

  BackgroundJobController& m_controller;
  QLabel* m_count;
  QLabel* m_empty;
};

}  // namespace zelk
