/*
 * Keeps the whole list and a window size, and hands out a view of the list's front that is valid
 * until the source is replaced.
 */
#include "features/assets/application/asset_pagination_controller.h"

#include <algorithm>

namespace zelk {

AssetPaginationController::AssetPaginationController(QObject* parent) : QObject(parent) { loadMore(); }

void AssetPaginationController::replaceSource(SearchableAssetList source) {
  m_source = std::move(source);
  // Back to zero before loadMore(), which would otherwise add a page to the old window.
  m_window = 0;
  loadMore();
  Q_EMIT changed();
}

void AssetPaginationController::loadMore() {
  if (!hasMore()) return;
  // With 100 items the window goes to 80, then to 100, and hasMore() turns false.
  m_window = std::clamp(visibleCount() + kPageSize, 0, static_cast<int>(m_source.size()));
  Q_EMIT changed();
}

std::span<const SearchableAssetRef> AssetPaginationController::items() const {
  return std::span<const SearchableAssetRef>(m_source.data(), static_cast<std::size_t>(visibleCount()));
}

int AssetPaginationController::visibleCount() const {
  return std::min(m_window, static_cast<int>(m_source.size()));
}

bool AssetPaginationController::hasMore() const { return visibleCount() < static_cast<int>(m_source.size()); }

}  // namespace zelk
