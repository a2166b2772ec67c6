#pragma once
#include "core/theme/theme_preference_store.h"

#include <QString>

#include <memory>

namespace zelk {

class Preferences;

// The store over the per-user preferences, as text under
// "appearance.theme_mode" and "appearance.theme_accent". It keeps nothing
// of its own: every call reads or writes the preferences.
class UserPreferencesThemePreferenceStore final : public ThemePreferenceStore {
 public:
  static inline const QString kModeKey = QStringLiteral("appearance.theme_mode");
  static inline const QString kAccentKey = QStringLiteral("appearance.theme_accent");

  explicit UserPreferencesThemePreferenceStore(std::shared_ptr<Preferences> preferences)
      : m_preferences(std::move(preferences)) {}

  QCoro::Task<std::optional<AppThemeMode>> load() override;
  QCoro::Task<void> save(AppThemeMode mode) override;
  QCoro::Task<std::optional<ZelkThemeAccent>> loadAccent() override;
  QCoro::Task<void> saveAccent(ZelkThemeAccent accent) override;

 private:
  std::shared_ptr<Preferences> m_preferences;
};

}  // namespace zelk
