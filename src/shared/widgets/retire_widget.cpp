#include "shared/widgets/retire_widget.h"

#include <QWidget>

namespace zelk {

void retireWidget(QWidget* widget) {
  widget->hide();
  widget->setObjectName(QString());
  for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName(QString());
  widget->deleteLater();
}

}  // namespace zelk
