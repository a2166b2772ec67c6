/*
 * Keeps the asset view mode as its name under one preferences key; without preferences, loading
 * gives none and saving does nothing.
 */
#include "features/assets/application/asset_view_preference_store.h"

#include "core/platform/preferences.h"

namespace zelk {

QCoro::Task<std::optional<AssetViewMode>> KeyValueAssetViewPreferenceStore::load() {
  if (!m_preferences) co_return std::nullopt;
  const std::optional<QString> stored = m_preferences->getString(QLatin1String(kKey));
  co_return stored ? assetViewModeFromName(*stored) : std::nullopt;
}

QCoro::Task<void> KeyValueAssetViewPreferenceStore::save(AssetViewMode mode) {
  if (!m_preferences) co_return;
  m_preferences->setString(QLatin1String(kKey), assetViewModeName(mode));
  // The task ends only after written() completes, so awaiting a save covers that step too.
  co_await m_preferences->written();
}

}  // namespace zelk
