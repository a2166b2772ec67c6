/*
 * Loads the accent from the preference store, with a default when none is stored, and saves new
 * choices.
 */
#include "core/theme/theme_accent_controller.h"

#include "core/theme/theme_preference_store.h"

namespace zelk {

QCoro::Task<ZelkThemeAccent> ThemeAccentController::build() {
  const std::shared_ptr<ThemePreferenceStore> store = ref().read(themePreferenceStoreProvider);
  const std::optional<ZelkThemeAccent> stored = co_await store->loadAccent();
  co_return stored.value_or(kDefault);
}

QCoro::Task<void> ThemeAccentController::setAccent(ZelkThemeAccent accent) {
  const auto alive = retain();
  const std::shared_ptr<ThemePreferenceStore> store = ref().read(themePreferenceStoreProvider);
  co_await store->saveAccent(accent);
  // When the notifier is no longer mounted after the save, the accent stays stored but no value is
  // set.
  if (!mounted()) co_return;
  setData(accent);
}

}  // namespace zelk
