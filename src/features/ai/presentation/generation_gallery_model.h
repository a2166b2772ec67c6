#pragma once
// The gallery grid's rows. A tile's file is checked (inside its package,
// then whether it exists) on a worker, then decoded at the tile's size
// through the shared image cache; only the rows the view keeps (what is on
// screen, and a line around it) hold an image, so memory follows the window,
// not the project. Painting never touches the disk.
#include "features/ai/domain/generation_gallery_item.h"

#include <QAbstractListModel>
#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelk {

class GenerationGalleryModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class Picture { unknown, pending, image, broken };

  explicit GenerationGalleryModel(QObject* parent = nullptr);
  ~GenerationGalleryModel() override;

  void setItems(std::vector<GenerationGalleryItem> items);
  const GenerationGalleryItem& itemAt(int row) const { return m_items.at(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The row's picture covering `box` (device pixels): none until it is
  // ready, which this starts for a row the view keeps; a null image for a
  // file that cannot be shown.
  std::optional<QImage> picture(int row, QSize box) const;
  Picture pictureState(int row) const;
  // Rows from `first` to `last` keep their images; the rest let theirs go.
  void keepRows(int first, int last);
  int heldImageCount() const { return static_cast<int>(m_images.size()); }
  bool isDecoding() const { return m_pendingCount > 0; }
  int loadGeneration() const { return m_generation; }

 private:
  struct Held {
    QImage image;
    QSize box;
  };
  struct Range {
    std::atomic<int> first{0};
    std::atomic<int> last{-1};
  };
  friend struct GenerationGalleryDecode;
  void finished(int row, QSize box, Picture state, const QImage& image);

  std::vector<GenerationGalleryItem> m_items;
  mutable std::vector<Picture> m_states;
  std::unordered_map<int, Held> m_images;
  std::shared_ptr<Range> m_kept = std::make_shared<Range>();
  mutable int m_pendingCount = 0;
  int m_generation = 0;
};

}  // namespace zelk
