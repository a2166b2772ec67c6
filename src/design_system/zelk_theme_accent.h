#pragma once
// The accent the user picks; each names the theme variant it uses.
#include "design_system/zelk_theme_variant.h"

#include <QString>

#include <array>
#include <optional>

namespace zelk {

enum class ZelkThemeAccent { zelkPurple, ink, ember, sage, rose, ocean };

inline constexpr std::array<ZelkThemeAccent, 6> kZelkThemeAccents = {
    ZelkThemeAccent::zelkPurple, ZelkThemeAccent::ink,  ZelkThemeAccent::ember,
    ZelkThemeAccent::sage,       ZelkThemeAccent::rose, ZelkThemeAccent::ocean,
};

// The stored name: "zelkPurple", "ink", ...
QString name(ZelkThemeAccent accent);
// "ZelkThemeAccent.<name>".
QString toString(ZelkThemeAccent accent);
// "Zelk Purple", "Ink", ...
QString displayLabel(ZelkThemeAccent accent);
// The first accent whose name equals `text` exactly (case-sensitive).
std::optional<ZelkThemeAccent> zelkThemeAccentFromName(const QString& text);
// The variant with the accent's name.
ZelkThemeVariant variant(ZelkThemeAccent accent);

}  // namespace zelk
