/*
 * Draws a selectable chip by hand on top of QAbstractButton, which supplies clicks, focus and the
 * text. The constructor fixes the font and label, sizeHint() measures them, and paintEvent() lays
 * out the same paddings again, so both must use the same constants. The selection is a separate
 * flag that only setSelected() changes after construction; a click alone does not alter it.
 */
#include "features/settings/presentation/accent_choice.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelk {

namespace {

constexpr int kPaddingLeft = 6;
constexpr int kPaddingRight = 12;
constexpr int kGap = 8;

}  // namespace

AccentChoice::AccentChoice(ZelkThemeAccent accent, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_accent(accent), m_selected(selected) {
  setObjectName(QStringLiteral("theme-accent-") + name(accent));
  setText(displayLabel(accent));
  setAccessibleName(text());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Makes Qt repaint on mouse enter and leave, which the hover fill in paintEvent() relies on.
  setAttribute(Qt::WA_Hover, true);
  QFont label = font();
  label.setPixelSize(14);
  label.setWeight(QFont::Medium);
  setFont(label);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
}

void AccentChoice::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  update();
}

QSize AccentChoice::sizeHint() const {
  // Rounded up so the text is never short of a fraction of a pixel: a 41.3 pixel label counts as
  // 42, giving 6 + 20 + 8 + 42 + 12 = 88 wide.
  const int text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(this->text())));
  return {kPaddingLeft + kSwatchSize + kGap + text + kPaddingRight, kHeight};
}

void AccentChoice::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The 1 pixel pen is centred on the outline, so the half pixel inset keeps the whole border
  // inside the widget.
  const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = 8;
  QColor fill = m_selected ? withAlpha(palette.accent, 0.18) : palette.surface;
  if (underMouse() || hasFocus()) fill = m_selected ? withAlpha(palette.accent, 0.26) : palette.surfaceHigh;
  painter.setPen(QPen(m_selected ? palette.accent : palette.border, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(chip, radius, radius);

  const QRectF swatch(kPaddingLeft, (height() - kSwatchSize) / 2.0, kSwatchSize, kSwatchSize);
  QPainterPath circle;
  circle.addRoundedRect(swatch, kSwatchSize / 2.0, kSwatchSize / 2.0);
  // The circular clip must cover only the swatch; without the restore below, the label would be
  // cut off by it.
  painter.save();
  painter.setClipPath(circle);
  const ZelkThemeVariant colours = variant(m_accent);
  painter.fillRect(QRectF(swatch.left(), swatch.top(), kSwatchSize, kSwatchSize / 2.0), lightPalette(colours).accent);
  // At the height of 36 the swatch spans 8 to 28, so the light half fills 8 to 18 and this dark
  // half 18 to 28.
  painter.fillRect(QRectF(swatch.left(), swatch.center().y(), kSwatchSize, kSwatchSize / 2.0),
                   darkPalette(colours).accent);
  painter.restore();
  if (m_selected) {
    const QPointF corner = swatch.center() - QPointF(kCheckSize / 2.0, kCheckSize / 2.0);
    painter.drawPixmap(corner, ZelkIcons::pixmap(ZelkIcons::kCheck, kCheckSize, palette.textPrimary,
                                                 paintPixelRatio(painter)));
  }

  painter.setPen(palette.textPrimary);
  painter.setFont(font());
  // QRectF::right() is left plus width, here 26, so the text starts at 34; in an 88 pixel chip it
  // gets 88 - 26 - 8 - 12 = 42 pixels, as sizeHint() reserved.
  painter.drawText(QRectF(swatch.right() + kGap, 0, width() - swatch.right() - kGap - kPaddingRight, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace zelk
