#pragma once
// Where the chosen theme mode and accent are kept between runs.
#include "core/state/provider.h"
#include "core/theme/app_theme_mode.h"
#include "design_system/zelk_theme_accent.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ThemePreferenceStore {
 public:
  virtual ~ThemePreferenceStore() = default;
  // None when nothing is stored or the stored text names no mode.
  virtual QCoro::Task<std::optional<AppThemeMode>> load() = 0;
  virtual QCoro::Task<void> save(AppThemeMode mode) = 0;
  virtual QCoro::Task<std::optional<ZelkThemeAccent>> loadAccent() = 0;
  virtual QCoro::Task<void> saveAccent(ZelkThemeAccent accent) = 0;
};

// A UserPreferencesThemePreferenceStore over the user's preference file.
std::shared_ptr<ThemePreferenceStore> buildThemePreferenceStore(Ref ref);

// One store per container; tests override it with one over fake preferences.
inline const Provider<std::shared_ptr<ThemePreferenceStore>> themePreferenceStoreProvider{
    "themePreferenceStoreProvider", buildThemePreferenceStore};

}  // namespace zelk
