#include "core/theme/theme_controller.h"

#include "core/theme/theme_preference_store.h"

namespace zelk {

QCoro::Task<AppThemeMode> ThemeController::build() {
  // Held by the frame: the store stays alive while it is awaited.
  const std::shared_ptr<ThemePreferenceStore> store = ref().read(themePreferenceStoreProvider);
  const std::optional<AppThemeMode> stored = co_await store->load();
  co_return stored.value_or(kDefault);
}

QCoro::Task<void> ThemeController::setMode(AppThemeMode mode) {
  const auto alive = retain();
  const std::shared_ptr<ThemePreferenceStore> store = ref().read(themePreferenceStoreProvider);
  co_await store->save(mode);
  if (!mounted()) co_return;
  setData(mode);
}

}  // namespace zelk
