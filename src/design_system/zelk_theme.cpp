#include "design_system/zelk_theme.h"

#include "design_system/zelk_theme_variant.h"

#include <QFontDatabase>

namespace zelk {

namespace {

ZelkTextStyle style(int size, int weight, std::optional<double> height, const QColor& color,
                    double letterSpacing = 0) {
  return ZelkTextStyle{size, weight, height, color, letterSpacing};
}

ZelkThemeData build(const ZelkPalette& palette, bool dark) {
  ZelkThemeData theme;
  ZelkColorScheme& scheme = theme.colorScheme;
  scheme.dark = dark;
  scheme.primary = palette.accent;
  scheme.onPrimary = onAccentForeground(palette.accent);
  scheme.secondary = palette.secondary;
  scheme.onSecondary = onAccentForeground(palette.secondary);
  scheme.error = palette.danger;
  scheme.onError = onAccentForeground(palette.danger);
  scheme.surface = palette.surface;
  scheme.onSurface = palette.textPrimary;
  scheme.background = dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white);
  scheme.onBackground = dark ? QColor(Qt::white) : QColor(Qt::black);

  theme.palette = palette;
  theme.scaffoldBackground = palette.background;
  theme.divider = palette.divider;
  theme.textTheme = ZelkTheme::textThemeFrom(palette);
  if (dark) {
    // The standard sizes, but headings as heavy as the designed ones: the
    // standard scale's regular weight leaves dark headings looking faint.
    const ZelkTextTheme designed = theme.textTheme;
    theme.textTheme = ZelkTheme::defaultTextTheme(palette.textPrimary);
    for (std::size_t i = 0; i < theme.textTheme.styles.size(); ++i) {
      theme.textTheme.styles[i].weight = designed.styles[i].weight;
    }
  }

  theme.input.fill = palette.surfaceRaised;
  theme.input.hint = palette.textMuted;
  theme.input.border = palette.borderStrong;
  theme.input.focusedBorder = palette.accent;

  theme.tooltip.background = palette.surfaceRaised;
  theme.tooltip.border = palette.borderStrong;
  theme.tooltip.text = palette.textPrimary;

  theme.snackBar = ZelkTheme::miniSnackBarTheme(palette);

  theme.scrollbar.thumb = palette.borderStrong;
  theme.scrollbar.thumbHovered = palette.textMuted;

  theme.buttons.textLabel = accentText(palette);
  theme.buttons.outline = palette.border;
  theme.buttons.disabledFill = palette.surfaceRaised;
  // Muted rather than the disabled grey, which falls below a readable
  // contrast on the disabled fill; the fill and the missing accent say
  // "disabled".
  theme.buttons.disabledLabel = palette.textMuted;
  return theme;
}

}  // namespace

const ZelkPalette& ZelkTheme::baseDarkPalette() { return darkPalette(ZelkThemeVariant::zelkPurple); }
const ZelkPalette& ZelkTheme::baseLightPalette() { return lightPalette(ZelkThemeVariant::zelkPurple); }

ZelkThemeData ZelkTheme::light() { return buildLight(baseLightPalette()); }
ZelkThemeData ZelkTheme::dark() { return buildDark(baseDarkPalette()); }
ZelkThemeData ZelkTheme::buildLight(const ZelkPalette& palette) { return build(palette, false); }
ZelkThemeData ZelkTheme::buildDark(const ZelkPalette& palette) { return build(palette, true); }

ZelkTextTheme ZelkTheme::textThemeFrom(const ZelkPalette& p) {
  ZelkTextTheme t;
  t.style(ZelkTextRole::displayLarge) = style(32, 700, 1.2, p.textPrimary);
  t.style(ZelkTextRole::displayMedium) = style(26, 700, 1.2, p.textPrimary);
  t.style(ZelkTextRole::displaySmall) = style(24, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::headlineLarge) = style(24, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::headlineMedium) = style(22, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::headlineSmall) = style(20, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::titleLarge) = style(18, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::titleMedium) = style(15, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::titleSmall) = style(14, 600, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::bodyLarge) = style(15, 400, 1.45, p.textPrimary);
  t.style(ZelkTextRole::bodyMedium) = style(14, 400, 1.45, p.textSecondary);
  t.style(ZelkTextRole::bodySmall) = style(12, 400, 1.4, p.textMuted);
  t.style(ZelkTextRole::labelLarge) = style(13, 500, std::nullopt, p.textPrimary);
  t.style(ZelkTextRole::labelMedium) = style(13, 500, std::nullopt, p.textSecondary);
  t.style(ZelkTextRole::labelSmall) = style(11, 500, std::nullopt, p.textMuted);
  return t;
}

ZelkTextTheme ZelkTheme::defaultTextTheme(const QColor& c) {
  // The standard Material type scale (2021), all in the on-surface colour.
  ZelkTextTheme t;
  t.style(ZelkTextRole::displayLarge) = style(57, 400, 1.12, c, -0.25);
  t.style(ZelkTextRole::displayMedium) = style(45, 400, 1.16, c);
  t.style(ZelkTextRole::displaySmall) = style(36, 400, 1.22, c);
  t.style(ZelkTextRole::headlineLarge) = style(32, 400, 1.25, c);
  t.style(ZelkTextRole::headlineMedium) = style(28, 400, 1.29, c);
  t.style(ZelkTextRole::headlineSmall) = style(24, 400, 1.33, c);
  t.style(ZelkTextRole::titleLarge) = style(22, 400, 1.27, c);
  t.style(ZelkTextRole::titleMedium) = style(16, 500, 1.5, c, 0.15);
  t.style(ZelkTextRole::titleSmall) = style(14, 500, 1.43, c, 0.1);
  t.style(ZelkTextRole::bodyLarge) = style(16, 400, 1.5, c, 0.5);
  t.style(ZelkTextRole::bodyMedium) = style(14, 400, 1.43, c, 0.25);
  t.style(ZelkTextRole::bodySmall) = style(12, 400, 1.33, c, 0.4);
  t.style(ZelkTextRole::labelLarge) = style(14, 500, 1.43, c, 0.1);
  t.style(ZelkTextRole::labelMedium) = style(12, 500, 1.33, c, 0.5);
  t.style(ZelkTextRole::labelSmall) = style(11, 500, 1.45, c, 0.5);
  return t;
}

ZelkSnackBarTheme ZelkTheme::miniSnackBarTheme(const ZelkPalette& palette) {
  ZelkSnackBarTheme theme;
  theme.background = palette.surfaceRaised;
  theme.actionText = accentText(palette);
  theme.contentText = palette.textPrimary;
  theme.border = palette.borderStrong;
  return theme;
}

ZelkFocusButtonStyle ZelkTheme::focusButtonStyle(const ZelkPalette& palette) {
  ZelkFocusButtonStyle style;
  style.outerBorder = palette.textPrimary;
  style.ring = ZelkFocusRingPainter{focusRingInner(palette), 8};
  return style;
}

QFont ZelkTheme::uiFont(int pixelSize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace zelk
