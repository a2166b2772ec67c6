/*
 * Paints a rounded box around one child and, when a tap action is set, acts as a button. The
 * action itself is the switch: isTappable() reads it, and painting, mouse and key handling all ask
 * isTappable(). A mouse tap spans two events joined by m_pressed, while a key runs the action at
 * once.
 */
#include "design_system/zelk_card.h"

#include "design_system/zelk_inner_edge.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelk {

ZelkCard::ZelkCard(QWidget* child, QMargins padding, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_child(child), m_padding(padding) {
  auto* layout = new QVBoxLayout(this);
  // The edge sits inside the box, so the child starts past it.
  layout->setContentsMargins(padding + QMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth));
  layout->setSpacing(0);
  if (child != nullptr) layout->addWidget(child);
  // Goes through the setter so that the focus policy and cursor match the action from the start.
  setOnTap(std::move(onTap));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void ZelkCard::setOnTap(std::function<void()> onTap) {
  m_onTap = std::move(onTap);
  const bool tappable = static_cast<bool>(m_onTap);
  // Without an action the card leaves the tab order, so the keyboard does not stop on it.
  setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
  setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void ZelkCard::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(bounds, kRadius, kRadius);
  painter.fillPath(shape, palette.surface);
  if (isTappable()) {
    // Pressed comes before hover, so the two tints do not add up.
    if (m_pressed) {
      painter.fillPath(shape, withAlpha(palette.textPrimary, 0.08));
    } else if (underMouse()) {
      painter.fillPath(shape, withAlpha(palette.textPrimary, 0.04));
    }
  }
  // The accent edge of width 2 marks keyboard focus only; otherwise the edge is the plain border
  // of width 1.
  const bool focused = isTappable() && hasFocus() && m_focus.fromKeyboard();
  paintInnerEdge(painter, bounds, kRadius, focused ? palette.accent : palette.border,
                 focused ? 2.0 : double(kBorderWidth));
}

void ZelkCard::mousePressEvent(QMouseEvent* event) {
  if (isTappable() && event->button() == Qt::LeftButton) {
    m_pressed = true;
    update();
    // Accepting the press keeps it from the parent and makes this card receive the matching
    // release.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void ZelkCard::mouseReleaseEvent(QMouseEvent* event) {
  // Asks m_pressed and not isTappable(), so a press still ends properly if the action was removed
  // while the button was down.
  if (m_pressed && event->button() == Qt::LeftButton) {
    // Cleared before the action runs, so the action finds the card no longer pressed.
    m_pressed = false;
    update();
    // A press that slides off the card is no tap.
    if (rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ZelkCard::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (isTappable() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    m_onTap();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ZelkCard::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // The hover tint depends on underMouse(), so entering and leaving each need a repaint.
  update();
}

void ZelkCard::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  update();
}

void ZelkCard::focusInEvent(QFocusEvent* event) {
  // m_focus takes in the event first, as the repaint asks it whether the focus came from the
  // keyboard.
  m_focus.focusIn(*event);
  QWidget::focusInEvent(event);
  update();
}

void ZelkCard::focusOutEvent(QFocusEvent* event) {
  m_focus.focusOut(*event);
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace zelk
