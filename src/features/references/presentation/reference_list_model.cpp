/*
 * Keeps references and cards side by side under one index, and a list of visible indices that maps
 * grid rows onto them. Filtering replaces only that list. Thumbnails are made on demand:
 * thumbnail() answers from the cache or starts a decode, and decoded() stores the result and
 * announces the rows so that they ask again. A generation number, raised with each new list,
 * discards decodes begun for an earlier one.
 */
#include "features/references/presentation/reference_list_model.h"

#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"
#include "features/references/domain/image_location.h"
#include "features/references/domain/reference_filter.h"

#include <QFileInfo>
#include <QPointer>

namespace zelk {

namespace {

// Enough for several screens of tiles at 200 %; beyond it the oldest go.
constexpr int kThumbnailBytes = 96 * 1024 * 1024;

// `done` holds a bare pointer to the model, so it may run only while the QPointer is still set and
// the generation is unchanged.
QCoro::Task<void> decodeThumbnail(QPointer<ReferenceListModel> model, int generation, QString file, QSize box,
                                  std::function<void(const QImage&)> done) {
  const QImage image = co_await CoverImageCache::instance().load(file, box, 0, ImageFit::cover, model.data());
  if (model && generation == model->loadGeneration()) done(image);
}

}  // namespace

ReferenceListModel::ReferenceListModel(QObject* parent) : QAbstractListModel(parent), m_thumbnails(kThumbnailBytes) {
}

void ReferenceListModel::setReferences(std::vector<ReferenceModel> references, bool canSetPrimary) {
  beginResetModel();
  m_references = std::move(references);
  m_offersSetPrimary = canSetPrimary;
  m_cards.clear();
  m_cards.reserve(m_references.size());
  for (const ReferenceModel& reference : m_references) {
    // Web addresses and empty paths are ruled out before the disk is asked.
    const bool exists = !isWebAddress(reference.filePath) && !reference.filePath.isEmpty() &&
                        QFileInfo(reference.filePath).isFile();
    m_cards.push_back(ReferenceCard::of(reference, exists, canSetPrimary));
  }
  m_visible.clear();
  for (int i = 0; i < static_cast<int>(m_references.size()); ++i) m_visible.push_back(i);
  // A new load may follow a changed file: decode again.
  m_thumbnails.clear();
  // Goes together with the new generation: results of older decodes are dropped and never remove
  // their keys, which would otherwise block a fresh decode.
  m_decoding.clear();
  ++m_loadGeneration;
  endResetModel();
}

void ReferenceListModel::setOffersSetPrimary(bool offers) {
  if (offers == m_offersSetPrimary) return;
  m_offersSetPrimary = offers;
  // Covers hidden cards too, since a later filter may show them.
  for (std::size_t i = 0; i < m_references.size(); ++i) {
    m_cards[i].offersSetPrimary = offers && !m_references[i].primary;
  }
  if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

// The filter yields indices into m_references: if only 1 and 4 pass, row 1 is reference 4. An
// equal result skips the reset, which would disturb the view for nothing.
void ReferenceListModel::setFilter(const ReferenceFilter& filter) {
  std::vector<int> visible = filter.apply(m_references);
  if (visible == m_visible) return;
  beginResetModel();
  m_visible = std::move(visible);
  endResetModel();
}

int ReferenceListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

QVariant ReferenceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ReferenceCard& card = cardAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return card.name;
    case Qt::ToolTipRole:
      return referenceAt(index.row()).description.isEmpty() ? card.name : referenceAt(index.row()).description;
    default:
      return {};
  }
}

// Throws std::out_of_range on a bad row; the result holds until the next setReferences().
const ReferenceModel& ReferenceListModel::referenceAt(int row) const {
  return m_references.at(static_cast<std::size_t>(m_visible.at(static_cast<std::size_t>(row))));
}

const ReferenceCard& ReferenceListModel::cardAt(int row) const {
  return m_cards.at(static_cast<std::size_t>(m_visible.at(static_cast<std::size_t>(row))));
}

// The size is part of the key, so one file at two sizes has two entries.
QString ReferenceListModel::keyOf(const QString& file, QSize box) {
  return file + QLatin1Char('\n') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
}

std::optional<QImage> ReferenceListModel::thumbnail(int row, QSize box) const {
  if (cardAt(row).picture != ReferenceCard::Picture::file) return QImage();
  const QString file = referenceAt(row).filePath;
  const QString key = keyOf(file, box);
  if (const QImage* image = m_thumbnails.object(key)) return *image;
  if (!m_decoding.contains(key)) {
    // Marked before the launch: a decode that finishes at once removes the key in decoded(), and a
    // later insert would leave it there.
    m_decoding.insert(key);
    auto* self = const_cast<ReferenceListModel*>(this);
    std::function<void(const QImage&)> done = [self, key, file](const QImage& image) { self->decoded(key, file, image); };
    // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, drawn as such.
    async::launch(decodeThumbnail(QPointer<ReferenceListModel>(self), m_loadGeneration, file, box, std::move(done)));
  }
  return std::nullopt;
}

void ReferenceListModel::decoded(const QString& key, const QString& file, const QImage& image) {
  m_decoding.remove(key);
  // A null image has no bytes but still costs 1, and is kept so that an unreadable file is not
  // decoded on every paint. The cache owns the copy.
  m_thumbnails.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
  // Searches by path because filtering may have moved the rows meanwhile, and several references
  // may share a file.
  for (int row = 0; row < rowCount(); ++row) {
    if (referenceAt(row).filePath == file) Q_EMIT dataChanged(index(row), index(row));
  }
}

}  // namespace zelk
