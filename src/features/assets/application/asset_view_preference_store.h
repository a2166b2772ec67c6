#pragma once
// Remembers the asset library's layout across runs under
// "asset_browser.view_mode".
#include "features/assets/domain/asset_view_mode.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class Preferences;

class AssetViewPreferenceStore {
 public:
  virtual ~AssetViewPreferenceStore() = default;
  virtual QCoro::Task<std::optional<AssetViewMode>> load() = 0;
  virtual QCoro::Task<void> save(AssetViewMode mode) = 0;
};

class KeyValueAssetViewPreferenceStore final : public AssetViewPreferenceStore {
 public:
  static constexpr const char* kKey = "asset_browser.view_mode";

  // Without preferences (none configured) nothing is remembered.
  explicit KeyValueAssetViewPreferenceStore(std::shared_ptr<Preferences> preferences)
      : m_preferences(std::move(preferences)) {}

  // None for a missing value and for any text that is not exactly a name.
  QCoro::Task<std::optional<AssetViewMode>> load() override;
  QCoro::Task<void> save(AssetViewMode mode) override;

 private:
  std::shared_ptr<Preferences> m_preferences;
};

}  // namespace zelk
