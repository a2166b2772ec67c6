/*
 * Converts theme modes to their names and back. The parser compares name() for the entries of
 * kAppThemeModes, so a new mode needs both a switch case and an array entry.
 */
#include "core/theme/app_theme_mode.h"

namespace zelk {

QString name(AppThemeMode mode) {
  switch (mode) {
    case AppThemeMode::system: return QStringLiteral("system");
    case AppThemeMode::light: return QStringLiteral("light");
    case AppThemeMode::dark: return QStringLiteral("dark");
  }
  return {};
}

QString toString(AppThemeMode mode) { return QStringLiteral("AppThemeMode.") + name(mode); }

std::optional<AppThemeMode> appThemeModeFromName(const QString& text) {
  for (AppThemeMode mode : kAppThemeModes) {
    if (name(mode) == text) return mode;
  }
  return std::nullopt;
}

}  // namespace zelk
