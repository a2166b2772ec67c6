#pragma once
// Everything a theme fixes: colour scheme, palette, text styles and the look
// of the standard controls. Built by ZelkTheme; pure values.
#include "design_system/zelk_focus_ring_painter.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_text_theme.h"

#include <QColor>

#include <optional>

namespace zelk {

struct ZelkColorScheme {
  bool dark = true;
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor onSecondary;
  QColor error;
  QColor onError;
  QColor surface;
  QColor onSurface;
  QColor background;
  QColor onBackground;
  // The scheme sets no outline of its own, so it is the on-background colour.
  QColor outline() const { return onBackground; }
  bool operator==(const ZelkColorScheme& other) const = default;
};

struct ZelkInputTheme {
  QColor fill;
  int hintSize = 13;
  QColor hint;
  int borderWidth = 1;
  int radius = 8;
  QColor border;
  QColor focusedBorder;
  bool operator==(const ZelkInputTheme& other) const = default;
};

struct ZelkTooltipTheme {
  QColor background;
  QColor border;
  int borderWidth = 1;
  int radius = 6;
  int textSize = 12;
  QColor text;
  bool operator==(const ZelkTooltipTheme& other) const = default;
};

// Notices at the foot of the window.
struct ZelkSnackBarTheme {
  QColor background;
  QColor actionText;
  int contentTextSize = 12;
  QColor contentText;
  int elevation = 4;
  int radius = 8;
  QColor border;
  bool floating = true;
  int width = 340;
  int margin = 12;
  bool operator==(const ZelkSnackBarTheme& other) const = default;
};

struct ZelkScrollbarTheme {
  int thickness = 6;
  int radius = 10;
  QColor thumb;
  QColor thumbHovered;
  bool operator==(const ZelkScrollbarTheme& other) const = default;
};

// The colours of push buttons beyond the filled accent. A disabled button
// keeps its variant's shape: the filled one a flat fill, the outlined one its
// outline, the text one nothing.
struct ZelkButtonTheme {
  QColor textLabel;  // text buttons and links
  QColor outline;
  QColor disabledFill;
  QColor disabledLabel;
  bool operator==(const ZelkButtonTheme& other) const = default;
};

// Keyboard focus of filled buttons: a 3-wide outer border plus the inner ring.
struct ZelkFocusButtonStyle {
  int outerBorderWidth = 3;
  QColor outerBorder;
  ZelkFocusRingPainter ring;
};

struct ZelkThemeData {
  ZelkColorScheme colorScheme;
  // The theme extension. A theme not built by ZelkTheme has none, and
  // ZelkThemeContext then falls back to the base dark palette.
  std::optional<ZelkPalette> palette;
  QColor scaffoldBackground;
  QColor divider;
  ZelkTextTheme textTheme;
  ZelkInputTheme input;
  ZelkTooltipTheme tooltip;
  ZelkSnackBarTheme snackBar;
  ZelkScrollbarTheme scrollbar;
  ZelkButtonTheme buttons;

  bool isDark() const { return colorScheme.dark; }
};

}  // namespace zelk
