#pragma once
// The small name dialog of the worldbuilding workspace's create actions: one
// field, "Cancel" and "Create". The stored name is the field's text without
// surrounding white space; "Create" does nothing while it is empty.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zelk {

class WorldNameDialog final : public QDialog {
  Q_OBJECT

 public:
  WorldNameDialog(const QString& title, const QString& fieldLabel, QWidget* parent = nullptr);
  const QString& name() const { return m_name; }
  QLineEdit* field() const { return m_field; }
  QPushButton* createButton() const { return m_create; }

 private:
  void tryCreate();

  QLineEdit* m_field;
  QPushButton* m_create;
  QString m_name;
};

}  // namespace zelk
