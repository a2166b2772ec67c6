#pragma once
// The library grid's rows: the references that pass the filter, each with
// its card worked out when the list was set, and thumbnails decoded on a
// worker through the shared image cache and kept here, so that painting
// touches neither the disk nor the decoder.
#include "database/project/models/reference_model.h"
#include "features/references/presentation/reference_card.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QSet>
#include <QSize>

#include <optional>
#include <vector>

namespace zelk {

class ReferenceFilter;

class ReferenceListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ReferenceListModel(QObject* parent = nullptr);

  // Checks each file's existence once.
  void setReferences(std::vector<ReferenceModel> references, bool canSetPrimary);
  void setFilter(const ReferenceFilter& filter);
  // Whether cards of references that are not primary offer "Set Primary".
  void setOffersSetPrimary(bool offers);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const ReferenceModel& referenceAt(int row) const;
  const ReferenceCard& cardAt(int row) const;
  // The picture of a row's file covering `box` (device pixels): none until
  // it is decoded, which this starts; a null image when it cannot be read.
  std::optional<QImage> thumbnail(int row, QSize box) const;
  bool isDecoding() const { return !m_decoding.isEmpty(); }
  int totalCount() const { return static_cast<int>(m_references.size()); }
  int loadGeneration() const { return m_loadGeneration; }

 private:
  static QString keyOf(const QString& file, QSize box);
  void decoded(const QString& key, const QString& file, const QImage& image);

  std::vector<ReferenceModel> m_references;
  std::vector<ReferenceCard> m_cards;
  std::vector<int> m_visible;
  int m_loadGeneration = 0;
  bool m_offersSetPrimary = false;
  mutable QCache<QString, QImage> m_thumbnails;
  mutable QSet<QString> m_decoding;
};

}  // namespace zelk
