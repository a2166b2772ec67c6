#pragma once
// Keeps the application's theme in step with themeControllerProvider,
// themeAccentControllerProvider and, for the mode "system", the desktop's
// preference. Every change restyles the open windows at once.
#include "core/state/provider_container.h"
#include "core/theme/app_theme_mode.h"
#include "design_system/zelk_theme_accent.h"
#include "design_system/zelk_theme_data.h"

#include <QObject>

namespace zelk {

class SystemAppearance;

// The theme for a mode and accent; the mode "system" follows the desktop.
ZelkThemeData resolveAppTheme(AppThemeMode mode, ZelkThemeAccent accent, bool systemPrefersDark);

class AppThemeApplier final : public QObject {
 public:
  // Applies the current theme at once and again after every change. The
  // container and `system` must outlive the applier.
  AppThemeApplier(ProviderContainer& providers, SystemAppearance& system, QObject* parent = nullptr);

  void apply();

 private:
  ProviderContainer& m_providers;
  SystemAppearance& m_system;
  ProviderSubscription m_mode;
  ProviderSubscription m_accent;
};

}  // namespace zelk
