#include "app/bootstrap/app_preferences.h"

#include "core/platform/text_scale.h"
#include "core/theme/user_preferences_theme_preference_store.h"

namespace zelk {

std::vector<ProviderOverride> appPreferencesOverrides(std::shared_ptr<Preferences> preferences) {
  return {themePreferenceStoreProvider.overrideWithValue(
              std::static_pointer_cast<ThemePreferenceStore>(
                  std::make_shared<UserPreferencesThemePreferenceStore>(preferences))),
          userPreferencesProvider.overrideWithValue(std::move(preferences))};
}

}  // namespace zelk
