#include "app/router/titled_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

QVBoxLayout* setUpTitledDialog(QDialog& dialog, const QString& objectName, const QString& title) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* heading = new QLabel(title, &dialog);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  return layout;
}

}  // namespace zelk
