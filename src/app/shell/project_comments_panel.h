#pragma once
// A list of comments over an input that adds one. It keeps no list of its
// own: it shows what it is given and reports the trimmed text of a new one.
#include "app/shell/project_comment.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace zelk {

class ProjectCommentsPanel final : public QWidget {
  Q_OBJECT

 public:
  ProjectCommentsPanel(std::vector<ProjectComment> comments, std::function<void(const QString& text)> onAdd,
                       QWidget* parent = nullptr);

  void setComments(std::vector<ProjectComment> comments);
  // What the send button does.
  void send();

 private:
  void showComments();

  std::vector<ProjectComment> m_comments;
  std::function<void(const QString&)> m_onAdd;
  QVBoxLayout* m_list;
  QLineEdit* m_input;
};

}  // namespace zelk
