#pragma once
// Asks for the path of a portable archive to import. "Use Path" closes with
// the field's text trimmed; "Cancel" or closing gives nothing.
#include <QDialog>

class QLineEdit;

namespace zelk {

class ArchivePathDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit ArchivePathDialog(const QString& currentPath, QWidget* parent = nullptr);

  // Set once "Use Path" was pressed.
  const QString& chosenPath() const { return m_path; }

 private:
  QLineEdit* m_field;
  QString m_path;
};

}  // namespace zelk
