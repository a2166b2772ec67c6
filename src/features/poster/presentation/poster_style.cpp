/*
 * Turns a text style into a Qt font and a baseline distance, both based on the size after the
 * minimum is applied, and defines the base styles.
 */
#include "features/poster/presentation/poster_style.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace zelk::poster {

QFont TextStyle::font() const {
  QFont font;
  // Pixel sizes are whole: 10.5 is first raised to 11, 12.5 is rounded to 13.
  font.setPixelSize(static_cast<int>(std::lround(setSize())));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}

double TextStyle::lineSpacing() const {
  if (lineHeight > 0) return setSize() * lineHeight;
  return QFontMetricsF(font()).lineSpacing();
}

TextStyle titleStyle() { return {15, 500, 1.8, 0, kText}; }
TextStyle labelStyle() { return {12, 500, 1.2, 0, kAccent}; }
TextStyle bodyStyle() { return {13, 400, 0, 1.4, kText}; }
TextStyle smallStyle() { return {10.5, 400, 1.0, 0, kMuted}; }

}  // namespace zelk::poster
