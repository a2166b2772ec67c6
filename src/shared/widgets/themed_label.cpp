/*
 * Keeps the full text and the nominal pixel size apart from what the label shows, so both can be
 * worked out again when the width, text or theme changes. Those changes meet in relayText(), which
 * picks a size, rewrites the style sheet if that size is new, then hands the full text to
 * showElidedText(). A theme change passes through restyle() first, because the colour is written
 * into the sheet.
 */
#include "shared/widgets/themed_label.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/elided_label_text.h"

#include <QFontMetrics>

#include <algorithm>

namespace zelk {

QColor primaryText(const ZelkPalette& palette) { return palette.textPrimary; }
QColor secondaryText(const ZelkPalette& palette) { return palette.textSecondary; }
QColor mutedText(const ZelkPalette& palette) { return palette.textMuted; }
QColor brightAccentText(const ZelkPalette& palette) { return palette.accentBright; }

ThemedLabel* themedText(const QString& text, int pixelSize, int weight, ThemedLabel::ColorRole color) {
  return new ThemedLabel(text, pixelSize, weight, std::move(color));
}

ThemedLabel::ThemedLabel(const QString& text, int pixelSize, int weight, ColorRole color, QWidget* parent)
    : QLabel(parent),
      m_text(text),
      m_pixelSize(pixelSize),
      m_weight(weight),
      m_color(std::move(color)),
      m_shownPixelSize(pixelSize) {
  setTextFormat(Qt::PlainText);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ThemedLabel::restyle);
  restyle();
  relayText();
}

void ThemedLabel::setElided(bool elided) {
  m_elided = elided;
  setWordWrap(!elided && wordWrap());
  // Ignored makes layouts disregard the hinted width, so the label takes the room it is given
  // instead of asking for its text's width.
  if (elided) setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
  relayText();
}

void ThemedLabel::setShrinkToFit(int minimumPixelSize) {
  // The floor never exceeds the nominal size: at 14 px, a minimum of 20 becomes 14 and the label
  // only elides.
  m_minimumPixelSize = std::min(minimumPixelSize, m_pixelSize);
  setElided(true);
}

void ThemedLabel::setFullText(const QString& text) {
  m_text = text;
  relayText();
}

QSize ThemedLabel::minimumSizeHint() const {
  if (!m_elided) return QLabel::minimumSizeHint();
  return {0, QLabel::minimumSizeHint().height()};
}

void ThemedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (m_elided) relayText();
}

void ThemedLabel::restyle() {
  applyStyle();
  relayText();
}

void ThemedLabel::applyStyle() {
  // A style sheet of its own, so the application sheet's label rules do not
  // replace the size and colour.
  setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
                    .arg(m_shownPixelSize)
                    .arg(m_weight)
                    .arg(m_color(ZelkThemeContext::palette()).name(QColor::HexArgb)));
}

// Measures the full text, not the cut one, from the nominal size downward. From 16 with a minimum
// of 12 it tests 16 to 13, then returns 12 unmeasured and leaves any excess to the ellipsis. While
// the label has no width yet, the nominal size stands.
int ThemedLabel::fittingPixelSize() const {
  if (m_minimumPixelSize <= 0) return m_pixelSize;
  const int room = contentsRect().width();
  if (room <= 0) return m_pixelSize;
  QFont probe = font();
  probe.setWeight(QFont::Weight(m_weight));
  for (int size = m_pixelSize; size > m_minimumPixelSize; --size) {
    probe.setPixelSize(size);
    if (QFontMetrics(probe).horizontalAdvance(m_text) <= room) return size;
  }
  return m_minimumPixelSize;
}

void ThemedLabel::relayText() {
  const int size = fittingPixelSize();
  if (size != m_shownPixelSize) {
    // Stored before applyStyle(), which writes this value into the sheet.
    m_shownPixelSize = size;
    applyStyle();
  }
  showElidedText(*this, m_text, m_elided);
}

}  // namespace zelk
