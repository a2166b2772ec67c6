#pragma once
// Keeps the application's theme in step with the chosen mode, the chosen
// accent and, for the mode "system", the desktop's preference. Every change
// restyles the open windows at once.
#include "core/theme/app_theme_mode.h"
#include "design_system/zelk_theme_accent.h"
#include "design_system/zelk_theme_data.h"

#include <QObject>

#include <optional>

namespace zelk {

class SystemAppearance;
class ThemeAccentController;
class ThemeController;

// The theme for a mode and accent; none stands for a value still loading or
// failed, which follows the system and uses `zelkPurple`.
ZelkThemeData resolveAppTheme(std::optional<AppThemeMode> mode, std::optional<ZelkThemeAccent> accent,
                              bool systemPrefersDark);

class AppThemeApplier final : public QObject {
  Q_OBJECT

 public:
  // Applies the current theme at once and again after every change.
  AppThemeApplier(ThemeController& mode, ThemeAccentController& accent, SystemAppearance& system,
                  QObject* parent = nullptr);

  void apply();

 private:
  ThemeController& m_mode;
  ThemeAccentController& m_accent;
  SystemAppearance& m_system;
};

}  // namespace zelk
