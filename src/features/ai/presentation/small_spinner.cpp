/*
 * A timer that runs only between the show and hide events turns the angle, and each tick asks for
 * a repaint at the new angle.
 */
#include "features/ai/presentation/small_spinner.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>
#include <QPen>
#include <QTimer>

namespace zelk {

SmallSpinner::SmallSpinner(int size, qreal stroke, QWidget* parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_stroke(stroke) {
  setFixedSize(size, size);
  m_timer->setInterval(50);
  connect(m_timer, &QTimer::timeout, this, [this] {
    // Twelve steps of 30 degrees at 50 ms make a full turn in about 600 ms.
    m_angle = (m_angle + 30) % 360;
    update();
  });
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor SmallSpinner::color() const { return m_color.value_or(accentText(ZelkThemeContext::palette())); }

void SmallSpinner::setColor(const QColor& color) {
  m_color = color;
  update();
}

void SmallSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color(), m_stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Half the pen lies outside the path: a stroke of 2.0 gives an inset of 1.5, which keeps the
  // line within the widget.
  const qreal inset = m_stroke / 2.0 + 0.5;
  // Angles are in sixteenths of a degree, counter-clockwise when positive, so the negated start
  // turns the arc clockwise.
  painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}

void SmallSpinner::showEvent(QShowEvent*) { m_timer->start(); }

void SmallSpinner::hideEvent(QHideEvent*) { m_timer->stop(); }

}  // namespace zelk
