#pragma once
// Builds complete light and dark themes from a palette.
#include "design_system/zelk_theme_data.h"

#include <QFont>

namespace zelk {

class ZelkTheme {
 public:
  // The base palettes (accent zelkPurple).
  static const ZelkPalette& baseDarkPalette();
  static const ZelkPalette& baseLightPalette();

  static ZelkThemeData light();
  static ZelkThemeData dark();
  static ZelkThemeData buildLight(const ZelkPalette& palette);
  static ZelkThemeData buildDark(const ZelkPalette& palette);

  // The designed text styles; the light theme uses them.
  static ZelkTextTheme textThemeFrom(const ZelkPalette& palette);
  // Standard text styles in one colour; the dark theme keeps these.
  static ZelkTextTheme defaultTextTheme(const QColor& color);
  static ZelkSnackBarTheme miniSnackBarTheme(const ZelkPalette& palette);
  static ZelkFocusButtonStyle focusButtonStyle(const ZelkPalette& palette);

  // The platform's general UI font at a pixel size; every text style uses
  // its family.
  static QFont uiFont(int pixelSize);
};

}  // namespace zelk
