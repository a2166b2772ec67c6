#pragma once
// The user's theme mode for the whole app. Loads the stored choice when
// created; a store that cannot be read leaves it failed, and readers use
// `system`. A change is saved first and only then takes effect.
#include "core/theme/app_theme_mode.h"

#include <QObject>

#include <exception>
#include <optional>

namespace zelk {

class ThemePreferenceStore;

class ThemeController final : public QObject {
  Q_OBJECT

 public:
  static constexpr AppThemeMode kDefault = AppThemeMode::system;

  explicit ThemeController(ThemePreferenceStore& store, QObject* parent = nullptr);

  // The mode, or none while the load failed.
  std::optional<AppThemeMode> value() const { return m_value; }
  std::exception_ptr error() const { return m_error; }
  AppThemeMode modeOrDefault() const { return m_value.value_or(kDefault); }

  // Saves `mode`, then makes it the value. A failed save throws and leaves
  // the value as it was.
  void setMode(AppThemeMode mode);

 Q_SIGNALS:
  void changed();

 private:
  ThemePreferenceStore& m_store;
  std::optional<AppThemeMode> m_value;
  std::exception_ptr m_error;
};

}  // namespace zelk
