#include "shared/widgets/preview/preview_switch.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

PreviewSwitch::PreviewSwitch(bool on, QWidget* parent) : QAbstractButton(parent), m_on(on) {
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
}

void PreviewSwitch::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  painter.setPen(m_on ? Qt::NoPen : QPen(palette.borderStrong, 1.5));
  painter.setBrush(m_on ? palette.accent : palette.surfaceRaised);
  painter.drawRoundedRect(track, radius, radius);
  const qreal knob = m_on ? track.height() - 6 : track.height() - 10;
  const qreal centreX = m_on ? track.right() - radius : track.left() + radius;
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_on ? onAccentForeground(palette.accent) : palette.textMuted);
  painter.drawEllipse(QPointF(centreX, track.center().y()), knob / 2, knob / 2);
}

}  // namespace zelk
