#pragma once
#include <QString>

#include <array>
#include <optional>

namespace zelk {

enum class AppThemeMode { system, light, dark };

inline constexpr std::array<AppThemeMode, 3> kAppThemeModes = {AppThemeMode::system, AppThemeMode::light,
                                                              AppThemeMode::dark};

// The stored name: "system", "light" or "dark".
QString name(AppThemeMode mode);
// "AppThemeMode.<name>".
QString toString(AppThemeMode mode);
// The first mode whose name equals `text` exactly (case-sensitive).
std::optional<AppThemeMode> appThemeModeFromName(const QString& text);

}  // namespace zelk
