/*
 * Serves pictures to a painter without making it wait. picture() returns what is held and, if that
 * does not fit, marks the row pending and starts a coroutine, which checks the file on a worker,
 * loads it through the image cache and reports to finished(). The kept range is read on the worker
 * too, hence its atomics. It is empty after setItems(), so no decode starts until keepRows() is
 * called.
 */
#include "features/ai/presentation/generation_gallery_model.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"

#include <QFileInfo>
#include <QPointer>

namespace zelk {

namespace {

// skipped means the file was not looked at, so the row goes back to unknown and can be asked for
// again; missing ends as broken, which picture() does not retry.
enum class FileCheck { skipped, missing, present };

struct Checked {
  FileCheck check = FileCheck::missing;
  QString file;
};

// On the worker. A path that leaves its package is never opened.
Checked checkFile(const GenerationGalleryItem& item) {
  QString file;
  try {
    file = galleryItemFile(item);
  } catch (const std::exception&) {
    // A path that cannot be resolved counts as a missing file, so it ends as a broken tile and not
    // as an exception in the coroutine.
    return {FileCheck::missing, {}};
  }
  if (file.isEmpty() || !QFileInfo(file).isFile()) return {FileCheck::missing, {}};
  return {FileCheck::present, file};
}

}  // namespace

struct GenerationGalleryDecode {
  static QCoro::Task<void> run(QPointer<GenerationGalleryModel> model, int generation, int row,
                               GenerationGalleryItem item, QSize box,
                               std::shared_ptr<GenerationGalleryModel::Range> range) {
    // A row scrolled away before its turn on the worker is left alone.
    auto work = [item, row, range] {
      // The range is read when the worker gets here, not when the row was queued: if row 40 was
      // queued and the view now keeps 60 to 80, the disk is not touched.
      if (row < range->first.load() || row > range->last.load()) return Checked{FileCheck::skipped, {}};
      return checkFile(item);
    };
    const Checked checked = co_await async::runOnWorker(std::move(work));
    QImage image;
    GenerationGalleryModel::Picture state = GenerationGalleryModel::Picture::broken;
    if (checked.check == FileCheck::skipped) {
      state = GenerationGalleryModel::Picture::unknown;
    } else if (checked.check == FileCheck::present && model) {
      image = co_await CoverImageCache::instance().load(checked.file, box, 0, ImageFit::cover, model.data());
      if (!image.isNull()) state = GenerationGalleryModel::Picture::image;
    }
    // The model may be gone after either wait, and after setItems() the same row number means
    // another item, so an outdated result is dropped.
    if (model && model->loadGeneration() == generation) model->finished(row, box, state, image);
  }
};

GenerationGalleryModel::GenerationGalleryModel(QObject* parent) : QAbstractListModel(parent) {}

GenerationGalleryModel::~GenerationGalleryModel() = default;

void GenerationGalleryModel::setItems(std::vector<GenerationGalleryItem> items) {
  beginResetModel();
  m_items = std::move(items);
  m_states.assign(m_items.size(), Picture::unknown);
  m_images.clear();
  // Restarts at zero although old decodes may still run: their generation no longer matches, so
  // they do not reach finished() to count down.
  m_pendingCount = 0;
  ++m_generation;
  // Decodes of the earlier list still running see an empty range.
  m_kept = std::make_shared<Range>();
  endResetModel();
}

int GenerationGalleryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant GenerationGalleryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const GenerationGalleryItem& item = itemAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      return item.id;
    default:
      return {};
  }
}

GenerationGalleryModel::Picture GenerationGalleryModel::pictureState(int row) const {
  return m_states.at(static_cast<std::size_t>(row));
}

std::optional<QImage> GenerationGalleryModel::picture(int row, QSize box) const {
  const std::size_t at = static_cast<std::size_t>(row);
  if (m_states.at(at) == Picture::broken) return QImage();
  const auto held = m_images.find(row);
  if (held != m_images.end() && held->second.box == box) return held->second.image;
  // An image decoded for another box is still returned while the new size loads, so a resized tile
  // shows its old picture and does not go blank.
  if (m_states[at] == Picture::pending) {
    return held != m_images.end() ? std::optional<QImage>(held->second.image) : std::nullopt;
  }
  if (row < m_kept->first.load() || row > m_kept->last.load()) return std::nullopt;
  // Set before the launch, so repaints during the decode do not start another one.
  m_states[at] = Picture::pending;
  ++m_pendingCount;
  auto* self = const_cast<GenerationGalleryModel*>(this);
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, drawn as such.
  async::launch(GenerationGalleryDecode::run(QPointer<GenerationGalleryModel>(self), m_generation, row, m_items[at],
                                             box, m_kept));
  return held != m_images.end() ? std::optional<QImage>(held->second.image) : std::nullopt;
}

void GenerationGalleryModel::keepRows(int first, int last) {
  m_kept->first.store(first);
  m_kept->last.store(last);
  for (auto it = m_images.begin(); it != m_images.end();) {
    if (it->first < first || it->first > last) {
      m_states[static_cast<std::size_t>(it->first)] = Picture::unknown;
      it = m_images.erase(it);
    } else {
      ++it;
    }
  }
}

void GenerationGalleryModel::finished(int row, QSize box, Picture state, const QImage& image) {
  --m_pendingCount;
  const std::size_t at = static_cast<std::size_t>(row);
  const bool kept = row >= m_kept->first.load() && row <= m_kept->last.load();
  // The view may have scrolled on during the decode; storing the image now would hold one for a
  // row that keepRows() has already let go.
  if (state == Picture::image && !kept) state = Picture::unknown;
  m_states[at] = state;
  if (state == Picture::image) {
    m_images[row] = Held{image, box};
  } else if (state == Picture::broken) {
    m_images.erase(row);
  }
  if (state != Picture::unknown) Q_EMIT dataChanged(index(row), index(row));
}

}  // namespace zelk
