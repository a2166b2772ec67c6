/*
 * A label that follows the theme and can shorten its text to the width it has. The full text stays
 * in m_text, and relayText() derives the displayed text from it, so changes of text, style,
 * elision or, when elided, size pass through there.
 */
#include "features/projects/presentation/themed_label.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/elided_label_text.h"

namespace zelk {

QColor primaryText(const ZelkPalette& palette) { return palette.textPrimary; }
QColor secondaryText(const ZelkPalette& palette) { return palette.textSecondary; }
QColor mutedText(const ZelkPalette& palette) { return palette.textMuted; }

ThemedLabel::ThemedLabel(const QString& text, int pixelSize, int weight, ColorRole color, QWidget* parent)
    : QLabel(parent), m_text(text), m_pixelSize(pixelSize), m_weight(weight), m_color(std::move(color)) {
  // Names and messages are shown literally, even if they contain markup.
  setTextFormat(Qt::PlainText);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ThemedLabel::restyle);
  restyle();
  relayText();
}

void ThemedLabel::setElided(bool elided) {
  m_elided = elided;
  setWordWrap(!elided && wordWrap());
  // Lets the layout make the label narrower than its text; otherwise the text's own width would
  // leave nothing to shorten. minimumSizeHint() returns width 0 for the same reason.
  if (elided) setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
  relayText();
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
  // The cut depends on the width, so it is made again after each resize.
  if (m_elided) relayText();
}

void ThemedLabel::restyle() {
  // A style sheet of its own, so the application sheet's label rules do not
  // replace the size and colour.
  setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
                    .arg(m_pixelSize)
                    .arg(m_weight)
                    .arg(m_color(ZelkThemeContext::palette()).name(QColor::HexArgb)));
  relayText();
}

void ThemedLabel::relayText() { showElidedText(*this, m_text, m_elided); }

}  // namespace zelk
