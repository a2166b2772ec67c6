/*
 * Stores the text on the widget before raising the alert; once the widget is destroyed, nothing
 * happens.
 */
#include "design_system/announcer.h"

#include <QAccessible>

namespace zelk {

void WidgetAnnouncer::announce(const QString& text) {
  if (!m_widget) return;
  m_widget->setAccessibleDescription(text);
  QAccessibleEvent alert(m_widget.data(), QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

}  // namespace zelk
