#include "design_system/zelk_icon_view.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

ZelkIconView::ZelkIconView(const QString& name, int size, std::function<QColor(const ZelkPalette&)> color,
                           QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(std::move(color)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void ZelkIconView::setIconName(const QString& name) {
  if (name == m_name) return;
  m_name = name;
  update();
}

void ZelkIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor color = m_color(ZelkThemeContext::palette());
  painter.drawPixmap(0, 0, ZelkIcons::pixmap(m_name, m_size, color, paintPixelRatio(painter)));
}

}  // namespace zelk
