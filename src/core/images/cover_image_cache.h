#pragma once
// Cover images decoded at the size they are shown, on a worker, and kept by
// file, modification time, size and blur: a 24-megapixel cover is never
// decoded whole, and every view that shows a cover at one size shares one
// decode, whether it finished or is still running. Every decode is bounded
// as pictures::decodeBounded says.
#include "core/async/completer.h"
#include "core/images/image_fit.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <unordered_map>

class QObject;

namespace zelk {

namespace async {
class WorkerThrottle;
}

class CoverImageCache {
 public:
  static constexpr std::size_t kCapacity = 48;
  // A blurred image is decoded at this fraction of its box and blurred
  // there: the blur hides the lost detail and costs a fraction of the time.
  static constexpr int kBlurDownscale = 6;
  // Boxes are rounded up to steps of this many pixels, so that a window
  // being resized does not decode a cover for every pixel it passes.
  static constexpr int kSizeStep = 64;

  static CoverImageCache& instance();

  // The box, in device pixels, that a view of `logical` size asks for.
  static QSize boxFor(QSize logical, qreal devicePixelRatio);

  // The image of `file` scaled to cover (or fit inside) `box` (device
  // pixels), blurred with `blurSigma` (box pixels) when above 0. A null image
  // when the file cannot be read or is beyond the bounds of a picture.
  // `requester`, when given, is what shows the image (a view, a model): a
  // decode still waiting for its turn when every requester that asked for
  // it has gone is not run, and a null image comes back.
  QCoro::Task<QImage> load(QString file, QSize box, double blurSigma = 0, ImageFit fit = ImageFit::cover,
                           const QObject* requester = nullptr);
  std::optional<QImage> cached(const QString& file, QSize box, double blurSigma = 0,
                               ImageFit fit = ImageFit::cover) const;
  void clear();
  // Whether a decode is still on a worker.
  bool isDecoding() const { return !m_decoding.empty(); }

  // The turns every decode waits for; public for tests that hold them.
  static async::WorkerThrottle& decodeTurns();

  // The work done on the worker; public for the benchmark.
  static QImage decode(const QString& file, QSize box, double blurSigma, ImageFit fit = ImageFit::cover);

 private:
  static QString keyOf(const QString& file, QSize box, double blurSigma, ImageFit fit);
  void insert(const QString& key, const QImage& image);

  std::list<QString> m_order;  // most recent first
  std::unordered_map<QString, std::pair<QImage, std::list<QString>::iterator>> m_images;
  struct Pending {
    // None when the decode was not run: nothing that asked wanted it any more.
    SharedFuture<std::optional<QImage>> future;
    // The askers still waiting, read on the worker at the decode's turn.
    std::shared_ptr<std::atomic<int>> wanted;
  };
  std::unordered_map<QString, Pending> m_decoding;
};

}  // namespace zelk
