#include "design_system/zelk_switch.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

ZelkSwitch::ZelkSwitch(QWidget* parent) : QCheckBox(parent) {
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
}

void paintZelkSwitch(QPainter& painter, const QRect& area, bool on) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(area).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  painter.setPen(on ? Qt::NoPen : QPen(palette.borderStrong, 1.5));
  painter.setBrush(on ? palette.accent : palette.surfaceRaised);
  painter.drawRoundedRect(track, radius, radius);
  const qreal knob = on ? track.height() - 6 : track.height() - 10;
  const qreal centreX = on ? track.right() - radius : track.left() + radius;
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? onAccentForeground(palette.accent) : palette.textMuted);
  painter.drawEllipse(QPointF(centreX, track.center().y()), knob / 2, knob / 2);
}

void ZelkSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.45);
  paintZelkSwitch(painter, rect(), isChecked());
  if (hasFocus()) {
    const qreal radius = (height() - 2) / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ZelkThemeContext::palette().accent, 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
  }
}

}  // namespace zelk
