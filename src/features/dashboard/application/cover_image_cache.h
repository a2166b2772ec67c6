#pragma once
// Cover images decoded at the size they are shown, on a worker, and kept by
// file, modification time, size and blur: a 24-megapixel cover is never
// decoded whole, and the shelf and the hero share what either decoded.
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <list>
#include <optional>
#include <qcoro/qcorotask.h>
#include <unordered_map>

namespace zelk {

class CoverImageCache {
 public:
  static constexpr std::size_t kCapacity = 48;
  // A blurred image is decoded at this fraction of its box and blurred
  // there: the blur hides the lost detail and costs a fraction of the time.
  static constexpr int kBlurDownscale = 6;

  static CoverImageCache& instance();

  // The image of `file` scaled to cover `box` (device pixels), blurred with
  // `blurSigma` (box pixels) when above 0. A null image when the file cannot
  // be read.
  QCoro::Task<QImage> load(QString file, QSize box, double blurSigma = 0);
  std::optional<QImage> cached(const QString& file, QSize box, double blurSigma = 0) const;
  void clear();

  // The work done on the worker; public for the benchmark.
  static QImage decode(const QString& file, QSize box, double blurSigma);

 private:
  static QString keyOf(const QString& file, QSize box, double blurSigma);
  void insert(const QString& key, const QImage& image);

  std::list<QString> m_order;  // most recent first
  std::unordered_map<QString, std::pair<QImage, std::list<QString>::iterator>> m_images;
};

}  // namespace zelk
