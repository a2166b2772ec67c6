/*
 * Keeps the whole text apart from what QLabel shows, so that each resize can cut it afresh.
 * Construction, a theme change and a new weight go through restyle, which writes the style sheet
 * and then sets the text; a resize of an elided label only renews the cut. The colour is stored as
 * a function of the palette, which lets one label follow each theme.
 */
#include "shared/widgets/preview/preview_label.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"
#include "shared/widgets/elided_label_text.h"

namespace zelk {

QColor accentRole(const ZelkPalette& palette) { return palette.accent; }
QColor accentTextRole(const ZelkPalette& palette) { return accentText(palette); }
QColor primaryTextRole(const ZelkPalette& palette) { return palette.textPrimary; }
QColor secondaryTextRole(const ZelkPalette& palette) { return palette.textSecondary; }
QColor mutedTextRole(const ZelkPalette& palette) { return palette.textMuted; }
QColor successRole(const ZelkPalette& palette) { return palette.success; }

PreviewLabel::PreviewLabel(const QString& text, ZelkTextRole role, PaletteColor color, QWidget* parent)
    : QLabel(parent), m_text(text), m_role(role), m_color(std::move(color)) {
  setTextFormat(Qt::PlainText);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &PreviewLabel::restyle);
  restyle();
}

// Zero or less returns to the weight of the text style.
void PreviewLabel::setWeight(int weight) {
  m_weight = weight;
  restyle();
}

void PreviewLabel::setElided(bool elided) {
  m_elided = elided;
  if (elided) {
    setWordWrap(false);
    // Ignored lets a layout make the label narrower than its text, which is when the cut is
    // needed.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
  }
  relayText();
}

QSize PreviewLabel::minimumSizeHint() const {
  if (!m_elided) return QLabel::minimumSizeHint();
  return {0, QLabel::minimumSizeHint().height()};
}

void PreviewLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (m_elided) relayText();
}

void PreviewLabel::restyle() {
  const ZelkTextStyle& style = ZelkThemeContext::theme().textTheme.style(m_role);
  // A sheet of its own, so the application sheet's label rules do not
  // replace the colour.
  setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
                    .arg(style.size)
                    .arg(m_weight > 0 ? m_weight : style.weight)
                    .arg(m_color(ZelkThemeContext::palette()).name(QColor::HexArgb)));
  // Size and weight alter the text width, so the cut is made after the new sheet is set.
  relayText();
}

void PreviewLabel::relayText() { showElidedText(*this, m_text, m_elided); }

}  // namespace zelk
