#pragma once
// The 22 named colours every screen draws with. Screens read the current one
// through ZelkThemeContext::palette().
#include <QColor>

#include <array>

namespace zelk {

struct ZelkPalette {
  QColor background;     // page background
  QColor canvas;         // large work areas
  QColor surface;        // cards
  QColor surfaceRaised;  // text fields, tooltips, notices, disabled buttons
  QColor surfaceHigh;
  QColor panel;          // side panels and sheets
  QColor surfaceAlt;     // alternative cards
  QColor borderStrong;   // field, tooltip and notice borders; scrollbar thumb
  QColor border;         // card borders and subtle outlines
  QColor divider;
  QColor accent;         // primary colour
  QColor accentBright;   // accent for emphasis on the background
  QColor accentDeep;
  QColor secondary;
  QColor textPrimary;    // main text and the on-surface colour
  QColor textSecondary;
  QColor textMuted;      // hints and small text
  QColor textDisabled;
  QColor success;
  QColor warning;
  QColor danger;
  QColor info;

  static constexpr int kRoleCount = 22;
  // Role names in field order, as the colour table names them.
  static const std::array<const char*, kRoleCount>& roleNames();
  // Field access in role order, for tables and blending.
  const QColor& role(int index) const;
  QColor& role(int index);

  // Every colour blended linearly towards `other` by t (0 gives this palette,
  // 1 gives `other`); used while a theme change animates.
  ZelkPalette lerp(const ZelkPalette& other, double t) const;
  // `lerp` over whatever theme extension another theme carries: without a
  // palette there is nothing to blend towards.
  ZelkPalette lerp(const ZelkPalette* other, double t) const { return other ? lerp(*other, t) : *this; }

  bool operator==(const ZelkPalette& other) const;
};

// Builds a palette from 22 RRGGBB values in role order.
ZelkPalette paletteFromHex(const std::array<unsigned, ZelkPalette::kRoleCount>& rgb);

// Black or white, whichever reads on `color`: black when its relative
// luminance (sRGB) is above 0.179.
QColor onAccentForeground(const QColor& color);
// `color` with its opacity replaced by `opacity` (0 to 1): the tints of
// hover, press and selection.
QColor withAlpha(QColor color, double opacity);
// The inner focus ring colour: what reads on the palette's accent.
QColor focusRingInner(const ZelkPalette& palette);

// The contrast ratio of two opaque colours by their relative luminance
// (sRGB): 1 for equal colours up to 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);
// The surfaces text is set on directly: page, canvas, cards, raised fields
// and menus, side panels and alternative cards.
std::array<QColor, 6> textSurfaces(const ZelkPalette& palette);
// The accent for text, links and text buttons: the light accent where it
// reads at 4.5:1 on every text surface, else the primary accent (the light
// accent of a light palette is often too pale for text).
QColor accentText(const ZelkPalette& palette);

}  // namespace zelk
