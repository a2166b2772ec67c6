#pragma once
// "Create Novel": asks for the new novel's title. Create accepts only while
// the trimmed title is not empty; Enter in the field does not create.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zelk {

class CreateNovelDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit CreateNovelDialog(QWidget* parent = nullptr);

  // The field's text without surrounding white space.
  const QString& title() const { return m_title; }
  QLineEdit* field() const { return m_field; }

 private:
  QLineEdit* m_field;
  QString m_title;
};

}  // namespace zelk
