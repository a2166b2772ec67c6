#include "core/theme/app_theme_applier.h"

#include "core/platform/system_appearance.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"

namespace zelk {

ZelkThemeData resolveAppTheme(std::optional<AppThemeMode> mode, std::optional<ZelkThemeAccent> accent,
                              bool systemPrefersDark) {
  const ZelkThemeVariant chosen = variant(accent.value_or(ZelkThemeAccent::zelkPurple));
  bool dark = systemPrefersDark;
  if (mode == AppThemeMode::light) dark = false;
  if (mode == AppThemeMode::dark) dark = true;
  return dark ? darkTheme(chosen) : lightTheme(chosen);
}

AppThemeApplier::AppThemeApplier(ThemeController& mode, ThemeAccentController& accent, SystemAppearance& system,
                                 QObject* parent)
    : QObject(parent), m_mode(mode), m_accent(accent), m_system(system) {
  connect(&m_mode, &ThemeController::changed, this, &AppThemeApplier::apply);
  connect(&m_accent, &ThemeAccentController::changed, this, &AppThemeApplier::apply);
  connect(&m_system, &SystemAppearance::changed, this, &AppThemeApplier::apply);
  apply();
}

void AppThemeApplier::apply() {
  ZelkThemeContext::instance().apply(resolveAppTheme(m_mode.value(), m_accent.value(), m_system.prefersDark()));
}

}  // namespace zelk
