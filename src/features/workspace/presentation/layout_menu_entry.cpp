/*
 * Makes a plain widget behave as a menu row by wrapping it in a QWidgetAction. add() creates the
 * action and the entry, and the caller fills row() with labels or buttons. Mouse release and key
 * press both end in choose(), which closes the menu, triggers the action and runs the callback.
 */
#include "features/workspace/presentation/layout_menu_entry.h"

#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace zelk {

LayoutMenuEntry::LayoutMenuEntry(QWidgetAction* action, int height, std::function<void()> chosen)
    : m_action(action), m_row(new QHBoxLayout(this)), m_chosen(std::move(chosen)) {
  setFixedHeight(height);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover, true);
  setMouseTracking(true);
  m_row->setContentsMargins(12, 0, 12, 0);
  m_row->setSpacing(0);
}

LayoutMenuEntry* LayoutMenuEntry::add(QMenu* menu, const QString& objectName, const QString& text, int height,
                                      std::function<void()> chosen) {
  // The menu is the action's parent and the action takes over the entry as its default widget, so
  // clearing the menu deletes both.
  auto* action = new QWidgetAction(menu);
  action->setText(text);
  auto* entry = new LayoutMenuEntry(action, height, std::move(chosen));
  entry->setObjectName(objectName);
  entry->setAccessibleName(text);
  action->setDefaultWidget(entry);
  menu->addAction(action);
  return entry;
}

void LayoutMenuEntry::paintEvent(QPaintEvent*) {
  if (!underMouse() && !hasFocus()) return;
  QPainter(this).fillRect(rect(), ZelkThemeContext::palette().surfaceHigh);
}

void LayoutMenuEntry::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the row chooses nothing, so a press can be called off by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    choose();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void LayoutMenuEntry::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    choose();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LayoutMenuEntry::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // paintEvent() asks underMouse(), so entering and leaving must each cause a repaint.
  update();
}

void LayoutMenuEntry::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  update();
}

void LayoutMenuEntry::choose() {
  // The menu closes first; what the choice does may replace it.
  if (auto* menu = qobject_cast<QMenu*>(parentWidget())) menu->close();
  m_action->trigger();
  if (m_chosen) m_chosen();
}

}  // namespace zelk
