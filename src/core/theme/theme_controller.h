#pragma once
// The user's theme mode for the whole app. While the first load is pending,
// or when the stored choice cannot be read, there is no value and readers
// use `system`.
#include "core/state/async_notifier.h"
#include "core/theme/app_theme_mode.h"

namespace zelk {

class ThemeController final : public AsyncNotifier<AppThemeMode> {
 public:
  static constexpr AppThemeMode kDefault = AppThemeMode::system;

  // The stored mode, `system` when none is stored; a store that cannot be
  // read fails the build.
  QCoro::Task<AppThemeMode> build() override;
  // Saves `mode`, then makes it the value; a failed save reaches the caller
  // and the value stays as it was.
  QCoro::Task<void> setMode(AppThemeMode mode);
};

inline const AsyncNotifierProvider<ThemeController> themeControllerProvider{"themeControllerProvider"};

// The mode a reader uses: the provider's value, else `system`.
inline AppThemeMode modeOrDefault(const AsyncValue<AppThemeMode>& state) {
  return state.hasValue() ? *state.valueOrNull() : ThemeController::kDefault;
}

}  // namespace zelk
