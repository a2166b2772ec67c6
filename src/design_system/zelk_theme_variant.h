/*
 * Declares the variants and the lookups that lead from one to its name, palettes and built themes.
 */
#pragma once
// The six colour variants, each with a light and a dark palette.
#include "design_system/zelk_palette.h"

#include <QString>

#include <array>

namespace zelk {

// Enough to declare the functions below; a caller of lightTheme() or darkTheme() must include
// zelk_theme_data.h itself.
struct ZelkThemeData;

// Accents find their variant by name(), so the spellings there must match.
enum class ZelkThemeVariant { zelkPurple, ink, ember, sage, rose, ocean };

inline constexpr std::array<ZelkThemeVariant, 6> kZelkThemeVariants = {
    ZelkThemeVariant::zelkPurple, ZelkThemeVariant::ink,  ZelkThemeVariant::ember,
    ZelkThemeVariant::sage,       ZelkThemeVariant::rose, ZelkThemeVariant::ocean,
};

QString name(ZelkThemeVariant variant);
// "ZelkThemeVariant.<name>".
QString toString(ZelkThemeVariant variant);

const ZelkPalette& darkPalette(ZelkThemeVariant variant);
const ZelkPalette& lightPalette(ZelkThemeVariant variant);
ZelkThemeData lightTheme(ZelkThemeVariant variant);
ZelkThemeData darkTheme(ZelkThemeVariant variant);

}  // namespace zelk
