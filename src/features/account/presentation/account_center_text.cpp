/*
 * Builds the text styles, labels, tinted icons and single-image accessibility view that the
 * account centre's widgets share. A label keeps its full text and its colour rule apart from what
 * QLabel shows: a resize or a new text cuts it afresh, and a theme change recolours it. An icon
 * looks its colour up at each paint, so a theme change just has it repaint. The first accessible
 * image registers a factory with Qt that reports such widgets as childless.
 */
#include "features/account/presentation/account_center_text.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelk::account {

namespace {

class AccessibleImageInterface final : public QAccessibleWidget {
 public:
  explicit AccessibleImageInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
};

// Qt offers each factory a class name; null for other names leaves the object to the other
// factories and Qt's own interfaces. The name match is what allows the cast below.
QAccessibleInterface* accessibleImageFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(AccessibleImage::staticMetaObject.className())) return nullptr;
  return new AccessibleImageInterface(static_cast<QWidget*>(object));
}

}  // namespace

ZelkTextStyle captionStyle() { return {11, 400, std::nullopt, {}, 0}; }
ZelkTextStyle bodyStyle() { return {13, 400, 1.45, {}, 0}; }
ZelkTextStyle pageTitleStyle() { return {20, 700, 1.2, {}, 0}; }
ZelkTextStyle sectionTitleStyle() { return {12, 600, std::nullopt, {}, 0}; }
ZelkTextStyle metricStyle() { return {18, 600, std::nullopt, {}, 0}; }

AccountLabel::AccountLabel(const QString& text, const ZelkTextStyle& style, PaletteRole color, Lines lines,
                           QWidget* parent)
    : AccountLabel(text, style, PaletteTone([color](const ZelkPalette& palette) { return palette.*color; }), lines,
                   parent) {}

AccountLabel::AccountLabel(const QString& text, const ZelkTextStyle& style, PaletteTone color, Lines lines,
                           QWidget* parent)
    : QLabel(parent), m_text(text), m_color(std::move(color)), m_lines(lines) {
  // The font is set before applyText(), which measures the text with it to find where to cut.
  setFont(style.font(font()));
  setWordWrap(lines == Lines::wrap);
  setTextFormat(Qt::PlainText);
  if (lines == Lines::one) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  applyText();
  applyColor();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &AccountLabel::applyColor);
}

void AccountLabel::setFullText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  applyText();
  // Needed even when the cut text on screen stays the same, because sizeHint() measures the full
  // text.
  updateGeometry();
}

void AccountLabel::setColorRole(PaletteRole color) {
  m_color = [color](const ZelkPalette& palette) { return palette.*color; };
  applyColor();
}

QColor AccountLabel::color() const { return m_color(ZelkThemeContext::palette()); }

QSize AccountLabel::sizeHint() const {
  if (m_lines == Lines::wrap) return QLabel::sizeHint();
  // The whole text's width, however it is cut now, so that a layout can
  // tell what the label needs; rounded up, so that it is not cut again.
  const QMargins margins = contentsMargins();
  // An advance of 57.2 gives 58 + 1 = 59. The integer metrics that applyText() cuts with may come
  // out wider, so the larger of the two counts.
  const int text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1;
  return {std::max(text, fontMetrics().horizontalAdvance(m_text)) + margins.left() + margins.right() + 2 * margin(),
          QLabel::sizeHint().height()};
}

QSize AccountLabel::minimumSizeHint() const {
  if (m_lines == Lines::wrap) return QLabel::minimumSizeHint();
  // A minimum width of 0 lets a layout squeeze the label below its text; resizeEvent() then cuts
  // the text to fit.
  return {0, QLabel::minimumSizeHint().height()};
}

void AccountLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  applyText();
}

void AccountLabel::applyColor() {
  // A style sheet, because the application's sheet sets label colours.
  setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color().name(QColor::HexArgb)));
}

void AccountLabel::applyText() {
  if (m_lines == Lines::wrap) {
    QLabel::setText(m_text);
    return;
  }
  const QString shown = width() > 0 ? fontMetrics().elidedText(m_text, Qt::ElideRight, width()) : m_text;
  // Setting the text only when it differs spares a new layout pass on resizes that leave the cut
  // where it was.
  if (shown != text()) QLabel::setText(shown);
  setToolTip(shown == m_text ? QString() : m_text);
}

AccountIcon::AccountIcon(const QString& name, int size, PaletteRole color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
  setFixedSize(size, size);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void AccountIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0,
                     ZelkIcons::pixmap(m_name, m_size, ZelkThemeContext::palette().*m_color, paintPixelRatio(painter)));
}

AccessibleImage::AccessibleImage(QWidget* parent) : QWidget(parent) {
  // The static's initialiser runs once per process, when the first image is made; later images
  // find the factory in place.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleImageFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace zelk::account
