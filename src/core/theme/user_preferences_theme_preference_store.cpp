#include "core/theme/user_preferences_theme_preference_store.h"

#include "core/platform/preferences.h"

namespace zelk {

// Reading and writing a preference is short local work, done at once; the
// tasks leave room for stores that have to wait.

QCoro::Task<std::optional<AppThemeMode>> UserPreferencesThemePreferenceStore::load() {
  const std::optional<QString> text = m_preferences->getString(kModeKey);
  co_return text ? appThemeModeFromName(*text) : std::nullopt;
}

QCoro::Task<void> UserPreferencesThemePreferenceStore::save(AppThemeMode mode) {
  m_preferences->setString(kModeKey, name(mode));
  co_await m_preferences->written();
}

QCoro::Task<std::optional<ZelkThemeAccent>> UserPreferencesThemePreferenceStore::loadAccent() {
  const std::optional<QString> text = m_preferences->getString(kAccentKey);
  co_return text ? zelkThemeAccentFromName(*text) : std::nullopt;
}

QCoro::Task<void> UserPreferencesThemePreferenceStore::saveAccent(ZelkThemeAccent accent) {
  m_preferences->setString(kAccentKey, name(accent));
  co_await m_preferences->written();
}

std::shared_ptr<ThemePreferenceStore> buildThemePreferenceStore(Ref) {
  return std::make_shared<UserPreferencesThemePreferenceStore>(std::make_shared<QSettingsPreferences>());
}

}  // namespace zelk
