#pragma once
// A label in one of the theme's text styles but a palette colour of its own
// choosing, restyled when the theme changes. One-line labels may cut their
// text with an ellipsis instead of growing.
#include "design_system/zelk_text_theme.h"

#include <QLabel>

#include <functional>

namespace zelk {

struct ZelkPalette;

using PaletteColor = std::function<QColor(const ZelkPalette&)>;

QColor accentRole(const ZelkPalette& palette);
// The accent as text: the tone of it that reads on the surfaces.
QColor accentTextRole(const ZelkPalette& palette);
QColor primaryTextRole(const ZelkPalette& palette);
QColor secondaryTextRole(const ZelkPalette& palette);
QColor mutedTextRole(const ZelkPalette& palette);
QColor successRole(const ZelkPalette& palette);

class PreviewLabel final : public QLabel {
  Q_OBJECT

 public:
  PreviewLabel(const QString& text, ZelkTextRole role, PaletteColor color = primaryTextRole,
               QWidget* parent = nullptr);

  // A weight other than the style's own (semibold marks of the selected row).
  void setWeight(int weight);
  // On one line, cut at the end with "…" when it does not fit.
  void setElided(bool elided);
  // The whole text, also while an ellipsis cuts what is shown.
  const QString& fullText() const { return m_text; }

  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyle();
  void relayText();

  QString m_text;
  ZelkTextRole m_role;
  PaletteColor m_color;
  int m_weight = 0;
  bool m_elided = false;
};

}  // namespace zelk
