/*
 * Turns an accent into text, text back into an accent, and an accent into its theme variant.
 * name() is the hub: toString() puts a prefix before it, zelkThemeAccentFromName() searches by it,
 * and variant() compares it with the variants' own names.
 */
#include "design_system/zelk_theme_accent.h"

namespace zelk {

QString name(ZelkThemeAccent accent) {
  switch (accent) {
    case ZelkThemeAccent::zelkPurple: return QStringLiteral("zelkPurple");
    case ZelkThemeAccent::ink: return QStringLiteral("ink");
    case ZelkThemeAccent::ember: return QStringLiteral("ember");
    case ZelkThemeAccent::sage: return QStringLiteral("sage");
    case ZelkThemeAccent::rose: return QStringLiteral("rose");
    case ZelkThemeAccent::ocean: return QStringLiteral("ocean");
  }
  // Reached just for a value outside the enum; the null string it gives equals no accent's name.
  return {};
}

QString toString(ZelkThemeAccent accent) { return QStringLiteral("ZelkThemeAccent.") + name(accent); }

QString displayLabel(ZelkThemeAccent accent) {
  switch (accent) {
    case ZelkThemeAccent::zelkPurple: return QStringLiteral("Zelk Purple");
    case ZelkThemeAccent::ink: return QStringLiteral("Ink");
    case ZelkThemeAccent::ember: return QStringLiteral("Ember");
    case ZelkThemeAccent::sage: return QStringLiteral("Sage");
    case ZelkThemeAccent::rose: return QStringLiteral("Rose");
    case ZelkThemeAccent::ocean: return QStringLiteral("Ocean");
  }
  return {};
}

std::optional<ZelkThemeAccent> zelkThemeAccentFromName(const QString& text) {
  for (ZelkThemeAccent accent : kZelkThemeAccents) {
    if (name(accent) == text) return accent;
  }
  return std::nullopt;
}

ZelkThemeVariant variant(ZelkThemeAccent accent) {
  for (ZelkThemeVariant candidate : kZelkThemeVariants) {
    // Equal spelling is the sole link between the two enums, so renaming an accent here but not
    // its variant sends it to the zelkPurple fallback below.
    if (name(candidate) == name(accent)) return candidate;
  }
  return ZelkThemeVariant::zelkPurple;
}

}  // namespace zelk
