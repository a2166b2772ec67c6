#pragma once
// The user's theme mode for the whole app; readers use `system` while the
// stored choice cannot be read.
#include "core/theme/app_theme_mode.h"
#include "core/theme/theme_preference_controller.h"

namespace zelk {

using StoredThemeMode =
    StoredThemePreference<AppThemeMode, &ThemePreferenceStore::load, &ThemePreferenceStore::save>;

class ThemeController final : public StoredThemeMode {
  Q_OBJECT

 public:
  static constexpr AppThemeMode kDefault = AppThemeMode::system;

  explicit ThemeController(ThemePreferenceStore& store, QObject* parent = nullptr)
      : StoredThemeMode(store, kDefault, parent) {}

  AppThemeMode modeOrDefault() const { return value().value_or(kDefault); }

  // Saves `mode`, then makes it the value.
  void setMode(AppThemeMode mode) { saveAndSet(mode); }
};

}  // namespace zelk
