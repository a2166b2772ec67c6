#pragma once
// Where the chosen theme mode and accent are kept between runs.
#include "core/theme/app_theme_mode.h"
#include "design_system/zelk_theme_accent.h"

#include <optional>

namespace zelk {

class ThemePreferenceStore {
 public:
  virtual ~ThemePreferenceStore() = default;
  // None when nothing is stored or the stored text names no mode.
  virtual std::optional<AppThemeMode> load() = 0;
  virtual void save(AppThemeMode mode) = 0;
  virtual std::optional<ZelkThemeAccent> loadAccent() = 0;
  virtual void saveAccent(ZelkThemeAccent accent) = 0;
};

}  // namespace zelk
