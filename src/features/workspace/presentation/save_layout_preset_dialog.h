#pragma once
// "Save layout": asks for the name of a new preset. Accepting hands back the
// field's text without leading and trailing white space.
#include <QDialog>

class QLineEdit;

namespace zelk {

class SaveLayoutPresetDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit SaveLayoutPresetDialog(QWidget* parent = nullptr);
  QString name() const;
  QLineEdit* field() const { return m_field; }

 private:
  QLineEdit* m_field;
};

}  // namespace zelk
