#pragma once
// The user's accent colour for the whole app; the counterpart of
// ThemeController with the default `zelkPurple`.
#include "core/theme/theme_preference_controller.h"
#include "design_system/zelk_theme_accent.h"

namespace zelk {

using StoredThemeAccent =
    StoredThemePreference<ZelkThemeAccent, &ThemePreferenceStore::loadAccent, &ThemePreferenceStore::saveAccent>;

class ThemeAccentController final : public StoredThemeAccent {
  Q_OBJECT

 public:
  static constexpr ZelkThemeAccent kDefault = ZelkThemeAccent::zelkPurple;

  explicit ThemeAccentController(ThemePreferenceStore& store, QObject* parent = nullptr)
      : StoredThemeAccent(store, kDefault, parent) {}

  ZelkThemeAccent accentOrDefault() const { return value().value_or(kDefault); }

  // Saves `accent`, then makes it the value.
  void setAccent(ZelkThemeAccent accent) { saveAndSet(accent); }
};

}  // namespace zelk
