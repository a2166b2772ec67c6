#pragma once
// A list of comments over an input that adds one. It keeps no list of its
// own: it shows what it is given and reports the trimmed text of a new one,
// sent only by the send button.
#include "features/collaboration/presentation/project_comment.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace zelk {

class ProjectCommentsPanel final : public QWidget {
  Q_OBJECT

 public:
  ProjectCommentsPanel(std::vector<ProjectComment> comments, std::function<void(const QString& text)> onSubmit,
                       QWidget* parent = nullptr);

  // The field keeps its text.
  void setComments(std::vector<ProjectComment> comments);
  // What the send button does.
  void send();

  // "<author> · <creation time in local time>".
  static QString byline(const ProjectComment& comment);

 private:
  void showComments();

  std::vector<ProjectComment> m_comments;
  std::function<void(const QString&)> m_onSubmit;
  QStackedLayout* m_area;
  QWidget* m_empty;
  QVBoxLayout* m_list;
  QLineEdit* m_input;
  QToolButton* m_send;
};

}  // namespace zelk
