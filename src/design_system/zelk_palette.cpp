#include "design_system/zelk_palette.h"

#include "design_system/zelk_text_colours.h"

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

using Member = QColor ZelkPalette::*;

constexpr std::array<Member, ZelkPalette::kRoleCount> kMembers = {
    &ZelkPalette::background,   &ZelkPalette::canvas,        &ZelkPalette::surface,
    &ZelkPalette::surfaceRaised, &ZelkPalette::surfaceHigh,  &ZelkPalette::panel,
    &ZelkPalette::surfaceAlt,   &ZelkPalette::borderStrong,  &ZelkPalette::border,
    &ZelkPalette::divider,      &ZelkPalette::accent,        &ZelkPalette::accentBright,
    &ZelkPalette::accentDeep,   &ZelkPalette::secondary,     &ZelkPalette::textPrimary,
    &ZelkPalette::textSecondary, &ZelkPalette::textMuted,    &ZelkPalette::textDisabled,
    &ZelkPalette::success,      &ZelkPalette::warning,       &ZelkPalette::danger,
    &ZelkPalette::info,
};

int blendChannel(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

const std::array<const char*, ZelkPalette::kRoleCount>& ZelkPalette::roleNames() {
  static const std::array<const char*, kRoleCount> names = {
      "background", "canvas",      "surface",      "surfaceRaised", "surfaceHigh",   "panel",
      "surfaceAlt", "borderStrong", "border",      "divider",       "accent",        "accentBright",
      "accentDeep", "secondary",   "textPrimary",  "textSecondary", "textMuted",     "textDisabled",
      "success",    "warning",     "danger",       "info",
  };
  return names;
}

const QColor& ZelkPalette::role(int index) const { return this->*kMembers.at(static_cast<std::size_t>(index)); }
QColor& ZelkPalette::role(int index) { return this->*kMembers.at(static_cast<std::size_t>(index)); }

ZelkPalette ZelkPalette::lerp(const ZelkPalette& other, double t) const {
  ZelkPalette result;
  for (int i = 0; i < kRoleCount; ++i) {
    const QColor& a = role(i);
    const QColor& b = other.role(i);
    result.role(i) = QColor(blendChannel(a.red(), b.red(), t), blendChannel(a.green(), b.green(), t),
                            blendChannel(a.blue(), b.blue(), t), blendChannel(a.alpha(), b.alpha(), t));
  }
  return result;
}

bool ZelkPalette::operator==(const ZelkPalette& other) const {
  for (int i = 0; i < kRoleCount; ++i) {
    if (role(i).rgba() != other.role(i).rgba()) return false;
  }
  return true;
}

ZelkPalette paletteFromHex(const std::array<unsigned, ZelkPalette::kRoleCount>& rgb) {
  ZelkPalette palette;
  for (int i = 0; i < ZelkPalette::kRoleCount; ++i) palette.role(i) = QColor::fromRgb(0xFF000000u | rgb[i]);
  return palette;
}

QColor withAlpha(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

namespace {

double relativeLuminance(const QColor& color) {
  return 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
         0.0722 * linearChannel(color.blueF());
}

}  // namespace

QColor onAccentForeground(const QColor& color) {
  return relativeLuminance(color) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor focusRingInner(const ZelkPalette& palette) { return onAccentForeground(palette.accent); }

double contrastRatio(const QColor& a, const QColor& b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

std::array<QColor, 6> textSurfaces(const ZelkPalette& palette) {
  return {palette.background, palette.canvas,  palette.surface,
          palette.surfaceRaised, palette.panel, palette.surfaceAlt};
}

QColor blendOver(const QColor& top, const QColor& ground) {
  const double a = top.alphaF();
  const auto mix = [a](double over, double under) { return static_cast<int>(std::lround(255 * (over * a + under * (1 - a)))); };
  return QColor(mix(top.redF(), ground.redF()), mix(top.greenF(), ground.greenF()), mix(top.blueF(), ground.blueF()));
}

namespace {

template <typename Grounds>
double worstOn(const Grounds& grounds, const QColor& ink) {
  double lowest = 21;
  for (const QColor& ground : grounds) lowest = std::min(lowest, contrastRatio(ink, ground));
  return lowest;
}

double worstOnTextSurfaces(const ZelkPalette& palette, const QColor& ink) { return worstOn(textSurfaces(palette), ink); }

// `colour` where it reads at 4.5:1 on every ground, else the nearest tone of
// its hue that does: towards the text colour's side (darker on light
// surfaces, lighter on dark ones) in small steps, so the tone stays
// recognisable.
template <typename Grounds>
QColor readableOn(const ZelkPalette& palette, const Grounds& grounds, const QColor& colour) {
  if (worstOn(grounds, colour) >= 4.5) return colour;
  const bool darkSurfaces = relativeLuminance(palette.surface) < 0.179;
  float hue = 0, saturation = 0, lightness = 0, alpha = 0;
  colour.getHslF(&hue, &saturation, &lightness, &alpha);
  for (int step = 1; step <= 100; ++step) {
    const float moved = darkSurfaces ? std::min(1.0f, lightness + 0.01f * float(step))
                                     : std::max(0.0f, lightness - 0.01f * float(step));
    const QColor candidate = QColor::fromHslF(hue, saturation, moved);
    if (worstOn(grounds, candidate) >= 4.5) return candidate.toRgb();
  }
  return palette.textPrimary;
}

}  // namespace

QColor accentText(const ZelkPalette& palette) {
  const auto worst = [&palette](const QColor& ink) { return worstOnTextSurfaces(palette, ink); };
  for (const QColor& candidate : {palette.accentBright, palette.accent}) {
    if (worst(candidate) >= 4.5) return candidate;
  }
  // A palette whose two tones both fall short takes whichever reads best.
  QColor best = palette.accentDeep;
  for (const QColor& candidate : {palette.accentBright, palette.accent}) {
    if (worst(candidate) > worst(best)) best = candidate;
  }
  return best;
}

QColor readableText(const ZelkPalette& palette, const QColor& colour) {
  return readableOn(palette, textSurfaces(palette), colour);
}

ZelkTint tintOf(const ZelkPalette& palette, const QColor& colour, double opacity) {
  const QColor fill = withAlpha(colour, opacity);
  std::array<QColor, 6> grounds = textSurfaces(palette);
  for (QColor& ground : grounds) ground = blendOver(fill, ground);
  // The accent's text tone is the one that reads on the surfaces already.
  const QColor start = colour.rgb() == palette.accent.rgb() ? accentText(palette) : readableText(palette, colour);
  return {fill, readableOn(palette, grounds, start)};
}

QColor successText(const ZelkPalette& palette) { return readableText(palette, palette.success); }
QColor warningText(const ZelkPalette& palette) { return readableText(palette, palette.warning); }
QColor dangerText(const ZelkPalette& palette) { return readableText(palette, palette.danger); }
QColor infoText(const ZelkPalette& palette) { return readableText(palette, palette.info); }

QString asWrittenOnButton(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace zelk
