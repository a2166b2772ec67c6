#pragma once
// A question before an action that replaces or deletes project files:
// "Cancel" answers no, the confirm button yes; closing the dialog is no.
#include <QDialog>

namespace zelk {

class ResilienceConfirmDialog final : public QDialog {
  Q_OBJECT

 public:
  ResilienceConfirmDialog(const QString& objectName, const QString& title, const QString& text,
                          const QString& confirmLabel, bool destructive, QWidget* parent = nullptr);
};

}  // namespace zelk
