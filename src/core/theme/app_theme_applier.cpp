/*
 * Combines the theme mode, the accent and the desktop's dark preference into one theme and hands
 * it to ZelkThemeContext. Both provider listeners and the desktop's changed signal lead to
 * apply(), which takes no argument and reads all three inputs afresh, so no copy is kept here that
 * could go stale.
 */
#include "core/theme/app_theme_applier.h"

#include "core/platform/system_appearance.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"

namespace zelk {

ZelkThemeData resolveAppTheme(AppThemeMode mode, ZelkThemeAccent accent, bool systemPrefersDark) {
  const ZelkThemeVariant chosen = variant(accent);
  // The desktop's preference survives only for the mode "system": with a dark desktop and the mode
  // light, true becomes false here.
  bool dark = systemPrefersDark;
  if (mode == AppThemeMode::light) dark = false;
  if (mode == AppThemeMode::dark) dark = true;
  return dark ? darkTheme(chosen) : lightTheme(chosen);
}

AppThemeApplier::AppThemeApplier(ProviderContainer& providers, SystemAppearance& system, QObject* parent)
    : QObject(parent), m_providers(providers), m_system(system) {
  // Listening keeps both notifiers alive and starts their first load.
  m_mode = m_providers.listen(themeControllerProvider, [this](const AsyncValue<AppThemeMode>&) { apply(); });
  m_accent =
      m_providers.listen(themeAccentControllerProvider, [this](const AsyncValue<ZelkThemeAccent>&) { apply(); });
  connect(&m_system, &SystemAppearance::changed, this, &AppThemeApplier::apply);
  apply();
}

void AppThemeApplier::apply() {
  // While a choice is loading or unreadable its default stands in.
  ZelkThemeContext::instance().apply(resolveAppTheme(modeOrDefault(m_providers.read(themeControllerProvider)),
                                                     accentOrDefault(m_providers.read(themeAccentControllerProvider)),
                                                     m_system.prefersDark()));
}

}  // namespace zelk
