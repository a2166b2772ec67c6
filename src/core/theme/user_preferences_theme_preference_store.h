#pragma once
#include "core/theme/theme_preference_store.h"

#include <QString>

namespace zelk {

class Preferences;

// The store over the per-user preferences, as text under
// "appearance.theme_mode" and "appearance.theme_accent".
class UserPreferencesThemePreferenceStore final : public ThemePreferenceStore {
 public:
  static inline const QString kModeKey = QStringLiteral("appearance.theme_mode");
  static inline const QString kAccentKey = QStringLiteral("appearance.theme_accent");

  explicit UserPreferencesThemePreferenceStore(Preferences& preferences) : m_preferences(preferences) {}

  std::optional<AppThemeMode> load() override;
  void save(AppThemeMode mode) override;
  std::optional<ZelkThemeAccent> loadAccent() override;
  void saveAccent(ZelkThemeAccent accent) override;

 private:
  Preferences& m_preferences;
};

}  // namespace zelk
