#pragma once
// Asks before a project leaves the registry: the user types the project's
// name exactly (case and spaces included) to enable "Delete Project".
// Accepted means confirmed; rejected or dismissed means not.
#include "core/domain/project_model.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zelk {

class DeleteProjectDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kContentMaxWidth = 460;

  explicit DeleteProjectDialog(const ProjectModel& project, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return m_name; }
  QPushButton* deleteButton() const { return m_delete; }

 private:
  bool matches() const;
  void restyle();

  QString m_projectName;
  QLineEdit* m_name;
  QPushButton* m_delete;
};

}  // namespace zelk
