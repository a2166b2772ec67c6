#pragma once
// The one palette and type scale of every poster. Posters keep them in the
// light and the dark theme alike: a poster is a printed sheet, not a screen.
#include <QColor>
#include <QFont>

namespace zelk::poster {

inline const QColor kCanvas{0x07, 0x07, 0x0F};
inline const QColor kPanelFill{0x0C, 0x0C, 0x18};
inline const QColor kBorder{0x7A, 0x5C, 0xFF, 0x66};  // panels and cells, 1 unit
inline const QColor kGlow{0x3D, 0x1D, 0xB8, 0x22};    // blur 18, spread 1
inline const QColor kAccent{0xB0, 0x8C, 0xFF};
inline const QColor kStrongFill{0x6A, 0x2C, 0xFF};
inline const QColor kCellFill{0x12, 0x12, 0x2A};
inline const QColor kText{0xED, 0xE8, 0xFF};
inline const QColor kMuted{0x9C, 0x95, 0xBD};
inline const QColor kHint{0x5F, 0x5A, 0x7A};  // hint icons and marks
// Hints and placeholders as text: dimmer than the muted text, yet 4.5:1 on
// the canvas, the panels and the cells, where kHint falls below 3:1.
inline const QColor kHintText{0x85, 0x7F, 0xA3};
inline const QColor kHover{0x6A, 0x2C, 0xFF, 0x22};
// Behind words set over a picture: the canvas at 0.92 opacity, on which
// every poster text, hints included, keeps 4.5:1 even over a white picture.
inline const QColor kScrim{0x07, 0x07, 0x0F, 0xEB};
inline const QColor kTurningBorder{0x8F, 0x6B, 0xFF, 0xAA};

// The smallest text a poster sets, in design units. The canvas never draws
// a design unit under one pixel, so no poster text reads under 11 px; a
// style asking for less is set at this size.
inline constexpr double kMinTextSize = 11;

// A text style in design units.
struct TextStyle {
  double size = 13;
  int weight = 400;
  double letterSpacing = 0;
  double lineHeight = 0;  // a multiple of the size; 0 for the font's own
  QColor color = kText;

  TextStyle withSize(double value) const {
    TextStyle copy = *this;
    copy.size = value;
    return copy;
  }
  TextStyle withColor(QColor value) const {
    TextStyle copy = *this;
    copy.color = value;
    return copy;
  }
  TextStyle withWeight(int value) const {
    TextStyle copy = *this;
    copy.weight = value;
    return copy;
  }
  TextStyle withSpacing(double value) const {
    TextStyle copy = *this;
    copy.letterSpacing = value;
    return copy;
  }
  TextStyle withLineHeight(double value) const {
    TextStyle copy = *this;
    copy.lineHeight = value;
    return copy;
  }
  // The size it is set at: its own, not under kMinTextSize.
  double setSize() const { return size < kMinTextSize ? kMinTextSize : size; }
  QFont font() const;
  // The distance between two baselines.
  double lineSpacing() const;
};

// 15, medium, spacing 1.8, main text.
TextStyle titleStyle();
// 12, medium, spacing 1.2, accent.
TextStyle labelStyle();
// 13, line height 1.4, main text.
TextStyle bodyStyle();
// 10.5, spacing 1.0, muted.
TextStyle smallStyle();

}  // namespace zelk::poster
