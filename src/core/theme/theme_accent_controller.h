#pragma once
// The user's accent colour for the whole app; the counterpart of
// ThemeController with the default `zelkPurple`.
#include "core/state/async_notifier.h"
#include "design_system/zelk_theme_accent.h"

namespace zelk {

class ThemeAccentController final : public AsyncNotifier<ZelkThemeAccent> {
 public:
  static constexpr ZelkThemeAccent kDefault = ZelkThemeAccent::zelkPurple;

  QCoro::Task<ZelkThemeAccent> build() override;
  // Saves `accent`, then makes it the value; a failed save reaches the
  // caller and the value stays as it was.
  QCoro::Task<void> setAccent(ZelkThemeAccent accent);
};

inline const AsyncNotifierProvider<ThemeAccentController> themeAccentControllerProvider{
    "themeAccentControllerProvider"};

// The accent a reader uses: the provider's value, else `zelkPurple`.
inline ZelkThemeAccent accentOrDefault(const AsyncValue<ZelkThemeAccent>& state) {
  return state.hasValue() ? *state.valueOrNull() : ThemeAccentController::kDefault;
}

}  // namespace zelk
