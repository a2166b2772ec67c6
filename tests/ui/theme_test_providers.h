#pragma once
// A provider container whose theme choices live in in-memory preferences.
#include "core/state/provider_container.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "support/fake_preferences.h"

#include <memory>

namespace zelk::testing {

struct ThemeTestProviders {
  std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
  ProviderContainer container{{themePreferenceStoreProvider.overrideWithValue(
      std::make_shared<UserPreferencesThemePreferenceStore>(preferences))}};
};

}  // namespace zelk::testing
