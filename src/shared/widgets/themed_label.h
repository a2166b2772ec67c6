#pragma once
// A label at a fixed pixel size and weight, in a
// colour of the current palette, restyled when the theme changes. One-line
// labels can cut their text with an ellipsis instead of growing.
#include <QLabel>

#include <functional>

namespace zelk {

struct ZelkPalette;

class ThemedLabel final : public QLabel {
  Q_OBJECT

 public:
  using ColorRole = std::function<QColor(const ZelkPalette&)>;

  ThemedLabel(const QString& text, int pixelSize, int weight, ColorRole color, QWidget* parent = nullptr);

  // On one line, cut at the end with "…" when it does not fit.
  void setElided(bool elided);
  // On one line, drawn smaller (down to `minimumPixelSize`) until it fits,
  // and cut with "…" only below that.
  void setShrinkToFit(int minimumPixelSize);
  void setFullText(const QString& text);
  int shownPixelSize() const { return m_shownPixelSize; }
  const QString& fullText() const { return m_text; }

  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyle();
  void applyStyle();
  void relayText();
  int fittingPixelSize() const;

  QString m_text;
  int m_pixelSize;
  int m_weight;
  ColorRole m_color;
  bool m_elided = false;
  int m_minimumPixelSize = 0;  // no shrinking when 0
  int m_shownPixelSize;
};

QColor primaryText(const ZelkPalette& palette);
QColor secondaryText(const ZelkPalette& palette);
QColor mutedText(const ZelkPalette& palette);
QColor brightAccentText(const ZelkPalette& palette);

// A themed label, in the primary text colour unless told otherwise.
ThemedLabel* themedText(const QString& text, int pixelSize, int weight, ThemedLabel::ColorRole color = primaryText);

}  // namespace zelk
