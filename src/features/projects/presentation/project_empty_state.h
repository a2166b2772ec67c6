#pragma once
// What the project list shows when there is no project: an invitation to
// create the first one.
#include <QWidget>

#include <functional>

namespace zelk {

class ProjectEmptyState final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 440;

  explicit ProjectEmptyState(std::function<void()> createProject, QWidget* parent = nullptr);
};

}  // namespace zelk
