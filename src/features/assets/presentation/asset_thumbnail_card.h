#pragma once
// An asset's picture under a title: the thumbnail filling a box of the given
// aspect ratio (a placeholder icon without one) and, while a project is
// open, "Add Image", which imports a picked picture as the thumbnail.
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class ThumbnailBox;

class AssetThumbnailCard final : public QWidget {
  Q_OBJECT

 public:
  AssetThumbnailCard(ProviderContainer& providers, QString assetId, const QString& title,
                     QString placeholderIcon, double aspectRatio, QWidget* parent = nullptr);

  // The file shown, empty while the placeholder is.
  QString shownFile() const;

 Q_SIGNALS:
  // An import finished, whether it worked or not.
  void importFinished();

 private:
  void refresh();
  void restyle();

  ProviderWatcher* m_watcher;
  QString m_assetId;
  QLabel* m_title;
  ThumbnailBox* m_box;
  QPushButton* m_add;
};

}  // namespace zelk
