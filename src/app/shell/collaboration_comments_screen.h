#pragma once
// Comments on the project, kept only while the screen is open: nothing is
// written to the database or to disk.
#include "features/collaboration/presentation/project_comment.h"

#include <QWidget>

#include <vector>

namespace zelk {

class Clock;
class ProjectCommentsPanel;

class CollaborationCommentsScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit CollaborationCommentsScreen(std::vector<ProjectComment> comments, const Clock* clock = nullptr,
                                       QWidget* parent = nullptr);

  const std::vector<ProjectComment>& comments() const { return m_comments; }
  ProjectCommentsPanel* panel() const { return m_panel; }

 private:
  void add(const QString& text);

  std::vector<ProjectComment> m_comments;
  const Clock& m_clock;
  ProjectCommentsPanel* m_panel;
};

}  // namespace zelk
