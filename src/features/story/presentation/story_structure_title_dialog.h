#pragma once
// The title prompt for a new chapter or scene in the story workspace's
// chapter tree.
#include <QDialog>

class QLineEdit;

namespace zelk {

// The title prompt for a new chapter or scene: "Cancel" or "Create", which
// gives the field's text trimmed.
class StoryStructureTitleDialog final : public QDialog {
  Q_OBJECT

 public:
  StoryStructureTitleDialog(const QString& title, const QString& initialText, QWidget* parent = nullptr);
  QString titleText() const;
  QLineEdit* field() const { return m_field; }

 private:
  QLineEdit* m_field = nullptr;
};

}  // namespace zelk
