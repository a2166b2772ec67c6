/*
 * Draws a filled button by hand on top of QAbstractButton, which supplies the click and press
 * handling. Mouse and keyboard presses both end in clicked, whose handler runs the stored action.
 * Size hints and painting share labelFont() and iconPart(), so what is measured matches what is
 * drawn. Theme and font changes therefore renew the geometry as well as the picture.
 */
#include "design_system/zelk_button.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_inner_edge.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <cmath>

namespace zelk {

ZelkButton::ZelkButton(const QString& label, std::function<void()> onPressed, const QString& iconName,
                       QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName) {
  setText(label);
  // Focus comes from the keyboard only, as the focus ring marks keyboard
  // navigation; a mouse press does not draw it.
  setFocusPolicy(Qt::TabFocus);
  // Makes Qt repaint when the pointer enters or leaves, which the hover tint needs.
  setAttribute(Qt::WA_Hover, true);
  setCursor(Qt::PointingHandCursor);
  // Maximum lets a layout shrink the button below its hint, where the label is elided, but not
  // stretch it.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setOnPressed(std::move(onPressed));
  // Reads m_onPressed at click time, so setOnPressed() can replace the action without a new
  // connection.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_onPressed) m_onPressed();
  });
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ZelkButton::themeChanged);
}

void ZelkButton::setOnPressed(std::function<void()> onPressed) {
  m_onPressed = std::move(onPressed);
  // An empty function disables the button and a later one enables it again, overriding any earlier
  // setEnabled().
  setEnabled(static_cast<bool>(m_onPressed));
}

QFont ZelkButton::labelFont() const {
  return ZelkThemeContext::theme().textTheme.style(ZelkTextRole::labelLarge).font(font());
}

// The icon and its gap take 17 + 8 = 25, or nothing without an icon name.
int ZelkButton::iconPart() const { return m_iconName.isEmpty() ? 0 : kIconSize + kIconGap; }

QSize ZelkButton::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  const int textWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(text())));
  // A label 20 high needs 36 and gets the minimum of 40; one 30 high gets 46.
  const int height = std::max(kMinimumHeight, static_cast<int>(std::ceil(metrics.height())) + 16);
  // A label 60 wide with an icon gives 36 + 25 + 60 = 121.
  return {2 * kHorizontalPadding + iconPart() + textWidth, height};
}

QSize ZelkButton::minimumSizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // The narrowest useful button still has room for the ellipsis that stands in for an elided
  // label.
  const int ellipsis = static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…"))));
  return {2 * kHorizontalPadding + iconPart() + ellipsis, sizeHint().height()};
}

void ZelkButton::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const bool enabled = isEnabled();
  const ZelkButtonTheme& buttons = ZelkThemeContext::theme().buttons;
  const QColor background = enabled ? palette.accent : buttons.disabledFill;
  const QColor foreground = enabled ? onAccentForeground(palette.accent) : buttons.disabledLabel;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(bounds, kRadius, kRadius);
  painter.fillPath(shape, background);
  // Pressed is tested before hover, as a button held down by the mouse is usually under it too.
  if (enabled && isDown()) {
    painter.fillPath(shape, withAlpha(foreground, 0.12));
  } else if (enabled && underMouse()) {
    painter.fillPath(shape, withAlpha(foreground, 0.08));
  }

  // Content: icon, gap, label, centred and never wider than the padding allows.
  const QFont font = labelFont();
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // A button 100 wide with an icon leaves 100 - 36 - 25 = 39 for the label; the floor of 0 covers
  // widths below the padding.
  const double available = std::max(0.0, bounds.width() - 2.0 * kHorizontalPadding - iconPart());
  const QString label = metrics.elidedText(text(), Qt::ElideRight, available);
  const double contentWidth = iconPart() + metrics.horizontalAdvance(label);
  // Content 85 wide in a button of 200 starts at 57.5; when space is short it starts at the
  // padding of 18.
  double x = bounds.left() + std::max(double(kHorizontalPadding), (bounds.width() - contentWidth) / 2);
  if (!m_iconName.isEmpty()) {
    const QPixmap icon = ZelkIcons::pixmap(m_iconName, kIconSize, foreground, paintPixelRatio(painter));
    painter.drawPixmap(QPointF(x, bounds.center().y() - kIconSize / 2.0), icon);
    x += iconPart();
  }
  painter.setPen(foreground);
  painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label);

  // Painted last, so that the border and ring lie over the fill and the content.
  if (showsFocusRing()) {
    const ZelkFocusButtonStyle focus = ZelkTheme::focusButtonStyle(palette);
    paintInnerEdge(painter, bounds, kRadius, focus.outerBorder, focus.outerBorderWidth);
    focus.ring.paint(painter, bounds);
  }
}

void ZelkButton::changeEvent(QEvent* event) {
  // The label font is derived from the widget's font, so either change can alter the size hints.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void ZelkButton::keyPressEvent(QKeyEvent* event) {
  // Return and Enter press at once, as on cards and menu rows; Space keeps
  // the button's own press-and-release. A held key presses once.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Repeats of a held key do not click, but they are still accepted and so do not travel on to
    // the parent.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ZelkButton::focusInEvent(QFocusEvent* event) {
  // Recorded before the repaint, because showsFocusRing() reads m_focus.
  m_focus.focusIn(*event);
  QAbstractButton::focusInEvent(event);
  update();
}

void ZelkButton::focusOutEvent(QFocusEvent* event) {
  m_focus.focusOut(*event);
  QAbstractButton::focusOutEvent(event);
  update();
}

void ZelkButton::themeChanged() {
  // The label style comes from the theme, so the size may change along with the colours.
  updateGeometry();
  update();
}

}  // namespace zelk
