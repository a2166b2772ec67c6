#pragma once
// One project on the list: its cover, an actions menu over the cover's top
// right corner, and below it the name, the description and the version.
// Tapping the card outside the menu opens the project.
#include "core/domain/project_model.h"

#include <QWidget>

#include <functional>

class QToolButton;

namespace zelk {

class ProjectCard final : public QWidget {
  Q_OBJECT

 public:
  using Action = std::function<void(const ProjectModel&)>;
  struct Actions {
    Action open;
    Action remove;  // always offered
    Action move;    // offered only when given
    Action setCover;
  };

  static constexpr int kMenuInset = 6;
  static constexpr int kTextPadding = 14;

  ProjectCard(ProjectModel project, Actions actions, QWidget* parent = nullptr);

  const ProjectModel& project() const { return m_project; }
  QToolButton* menuButton() const { return m_menuButton; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeMenuButton();
  void restyle();

  ProjectModel m_project;
  Actions m_actions;
  QWidget* m_cover;
  QToolButton* m_menuButton;
};

}  // namespace zelk
