#pragma once
// The star of one asset: filled when the asset is a favourite. Disabled
// until its row has loaded; a press writes the negated flag and makes every
// view of the row read it again.
#include <QString>
#include <QToolButton>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class AssetFavoriteButton final : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kDefaultIconSize = 24;

  AssetFavoriteButton(ProviderContainer& providers, QString assetId, int iconSize = kDefaultIconSize,
                      bool compact = false, QWidget* parent = nullptr);

  bool isFavorite() const { return m_favorite; }

 private:
  void refresh();
  void restyle();

  ProviderWatcher* m_watcher;
  QString m_assetId;
  int m_iconSize;
  bool m_favorite = false;
};

}  // namespace zelk
