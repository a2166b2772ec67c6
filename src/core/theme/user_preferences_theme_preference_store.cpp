#include "core/theme/user_preferences_theme_preference_store.h"

#include "core/platform/preferences.h"

namespace zelk {

std::optional<AppThemeMode> UserPreferencesThemePreferenceStore::load() {
  const std::optional<QString> text = m_preferences.getString(kModeKey);
  return text ? appThemeModeFromName(*text) : std::nullopt;
}

void UserPreferencesThemePreferenceStore::save(AppThemeMode mode) { m_preferences.setString(kModeKey, name(mode)); }

std::optional<ZelkThemeAccent> UserPreferencesThemePreferenceStore::loadAccent() {
  const std::optional<QString> text = m_preferences.getString(kAccentKey);
  return text ? zelkThemeAccentFromName(*text) : std::nullopt;
}

void UserPreferencesThemePreferenceStore::saveAccent(ZelkThemeAccent accent) {
  m_preferences.setString(kAccentKey, name(accent));
}

}  // namespace zelk
