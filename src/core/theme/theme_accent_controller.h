#pragma once
// The user's accent colour for the whole app; the counterpart of
// ThemeController with the default `zelkPurple`.
#include "design_system/zelk_theme_accent.h"

#include <QObject>

#include <exception>
#include <optional>

namespace zelk {

class ThemePreferenceStore;

class ThemeAccentController final : public QObject {
  Q_OBJECT

 public:
  static constexpr ZelkThemeAccent kDefault = ZelkThemeAccent::zelkPurple;

  explicit ThemeAccentController(ThemePreferenceStore& store, QObject* parent = nullptr);

  // The accent, or none while the load failed.
  std::optional<ZelkThemeAccent> value() const { return m_value; }
  std::exception_ptr error() const { return m_error; }
  ZelkThemeAccent accentOrDefault() const { return m_value.value_or(kDefault); }

  // Saves `accent`, then makes it the value. A failed save throws and leaves
  // the value as it was.
  void setAccent(ZelkThemeAccent accent);

 Q_SIGNALS:
  void changed();

 private:
  ThemePreferenceStore& m_store;
  std::optional<ZelkThemeAccent> m_value;
  std::exception_ptr m_error;
};

}  // namespace zelk
