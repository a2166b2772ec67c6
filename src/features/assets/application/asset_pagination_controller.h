#pragma once
// How much of the filtered asset list the results view is given: pages of
// 80 that grow on request. A new source starts again at the first page.
#include "features/assets/domain/searchable_asset.h"

#include <QObject>

#include <span>

namespace zelk {

class AssetPaginationController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 80;

  explicit AssetPaginationController(QObject* parent = nullptr);

  // Notifies once for the new source and once more when it has a first page.
  void replaceSource(SearchableAssetList source);
  // Grows the window by a page and notifies; without more, does nothing.
  void loadMore();

  std::span<const SearchableAssetRef> items() const;
  int visibleCount() const;
  bool hasMore() const;
  const SearchableAssetList& source() const { return m_source; }

 Q_SIGNALS:
  void changed();

 private:
  SearchableAssetList m_source;
  int m_window = 0;
};

}  // namespace zelk
