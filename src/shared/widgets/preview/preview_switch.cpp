/*
 * Paints a switch in the position given at construction; no click handler changes that position,
 * and a theme change only asks for a repaint.
 */
#include "shared/widgets/preview/preview_switch.h"

#include "design_system/zelk_switch.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

PreviewSwitch::PreviewSwitch(bool on, QWidget* parent) : QAbstractButton(parent), m_on(on) {
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
}

void PreviewSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintZelkSwitch(painter, rect(), m_on);
}

}  // namespace zelk
