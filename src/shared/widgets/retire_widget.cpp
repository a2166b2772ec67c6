#include "shared/widgets/retire_widget.h"

#include <QWidget>

namespace zelk {

void retireWidget(QWidget* widget) {
  if (widget == nullptr) return;
  widget->hide();
  widget->setObjectName(QString());
  for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName(QString());
  // A window of its own would show if a show of the widget is under way;
  // under a parent that is never shown, nothing of it does.
  auto* holder = new QWidget;
  widget->setParent(holder);
  holder->deleteLater();
}

}  // namespace zelk
