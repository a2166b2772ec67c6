#include "app/router/titled_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

QVBoxLayout* setUpTitledDialog(QDialog& dialog, const QString& objectName, const QString& title) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, &dialog);
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  return layout;
}

}  // namespace zelk
