#include "core/images/cover_image_cache.h"

#include "core/async/worker.h"
#include "core/images/bounded_picture.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zelk {

namespace {

// One pass of a separable Gaussian along rows (or columns, when `vertical`).
void blurPass(QImage& image, double sigma, bool vertical) {
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  for (double& k : kernel) k /= sum;
  const QImage source = image.copy();
  const int width = image.width();
  const int height = image.height();
  const int lines = vertical ? width : height;
  const int length = vertical ? height : width;
  for (int line = 0; line < lines; ++line) {
    for (int at = 0; at < length; ++at) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int p = std::clamp(at + i, 0, length - 1);
        const QRgb c = vertical ? source.pixel(line, p) : source.pixel(p, line);
        const double k = kernel[i + radius];
        r += qRed(c) * k;
        g += qGreen(c) * k;
        b += qBlue(c) * k;
        a += qAlpha(c) * k;
      }
      const QRgb out = qRgba(qRound(r), qRound(g), qRound(b), qRound(a));
      if (vertical) {
        image.setPixel(line, at, out);
      } else {
        image.setPixel(at, line, out);
      }
    }
  }
}

}  // namespace

// Decodes running at once, a quarter of the shared workers, at least one: a
// sheet of dozens of photographs decoding on every core leaves none to the
// UI thread and to the helper threads its own painting hands bands of
// pixels to, so its turns grow with the number of pictures.
async::WorkerThrottle& CoverImageCache::decodeTurns() {
  static async::WorkerThrottle turns([] { return std::max<std::size_t>(1, async::workerThreadLimit() / 4); });
  return turns;
}

CoverImageCache& CoverImageCache::instance() {
  static CoverImageCache cache;
  return cache;
}

QSize CoverImageCache::boxFor(QSize logical, qreal devicePixelRatio) {
  const auto roundedUp = [](int value) {
    return std::max(kSizeStep, (value + kSizeStep - 1) / kSizeStep * kSizeStep);
  };
  return {roundedUp(static_cast<int>(std::ceil(logical.width() * devicePixelRatio))),
          roundedUp(static_cast<int>(std::ceil(logical.height() * devicePixelRatio)))};
}

QString CoverImageCache::keyOf(const QString& file, QSize box, double blurSigma, ImageFit fit) {
  const QFileInfo info(file);
  return file + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
         QLatin1Char('\n') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height()) +
         QLatin1Char('\n') + QString::number(blurSigma) + (fit == ImageFit::contain ? QStringLiteral("\ncontain") : QString());
}

std::optional<QImage> CoverImageCache::cached(const QString& file, QSize box, double blurSigma, ImageFit fit) const {
  const auto found = m_images.find(keyOf(file, box, blurSigma, fit));
  if (found == m_images.end()) return std::nullopt;
  return found->second.first;
}

void CoverImageCache::clear() {
  m_images.clear();
  m_order.clear();
}

void CoverImageCache::insert(const QString& key, const QImage& image) {
  if (const auto found = m_images.find(key); found != m_images.end()) {
    m_order.erase(found->second.second);
    m_images.erase(found);
  }
  m_order.push_front(key);
  m_images.emplace(key, std::make_pair(image, m_order.begin()));
  while (m_images.size() > kCapacity) {
    m_images.erase(m_order.back());
    m_order.pop_back();
  }
}

namespace {

// One asker's part in a pending decode, from its ask until it has the image
// or what asked (a view, a model) is destroyed, whichever comes first.
class DecodeInterest {
 public:
  DecodeInterest(std::shared_ptr<std::atomic<int>> wanted, const QObject* requester)
      : m_wanted(std::move(wanted)), m_held(std::make_shared<bool>(true)) {
    ++*m_wanted;
    if (requester == nullptr) return;
    m_gone = QObject::connect(requester, &QObject::destroyed, [wanted = m_wanted, held = m_held] {
      if (std::exchange(*held, false)) --*wanted;
    });
  }
  DecodeInterest(const DecodeInterest&) = delete;
  DecodeInterest& operator=(const DecodeInterest&) = delete;
  ~DecodeInterest() {
    QObject::disconnect(m_gone);
    if (std::exchange(*m_held, false)) --*m_wanted;
  }

 private:
  std::shared_ptr<std::atomic<int>> m_wanted;
  std::shared_ptr<bool> m_held;
  QMetaObject::Connection m_gone;
};

}  // namespace

QCoro::Task<QImage> CoverImageCache::load(QString file, QSize box, double blurSigma, ImageFit fit,
                                          const QObject* requester) {
  const QString key = keyOf(file, box, blurSigma, fit);
  const QPointer<const QObject> asker(requester);
  for (;;) {
    const auto found = m_images.find(key);
    if (found != m_images.end()) co_return found->second.first;
    // A view asking for a cover at a size that is being decoded waits for
    // that decode.
    if (const auto pending = m_decoding.find(key); pending != m_decoding.end()) {
      const SharedFuture<std::optional<QImage>> decoding = pending->second.future;
      const DecodeInterest interest(pending->second.wanted, requester);
      const std::optional<QImage> shared = co_await decoding;
      if (shared) co_return *shared;
      if (requester != nullptr && !asker) co_return QImage();
      // Passed over just before this asker came: asked again.
      continue;
    }
    Completer<std::optional<QImage>> completer;
    const auto wanted = std::make_shared<std::atomic<int>>(0);
    m_decoding.emplace(key, Pending{completer.future(), wanted});
    std::optional<QImage> image;
    {
      const DecodeInterest interest(wanted, requester);
      // Named, not a temporary: g++ 12 destroys a capturing lambda made
      // inside a co_await expression twice.
      auto work = [file, box, blurSigma, fit, wanted]() -> std::optional<QImage> {
        if (wanted->load() == 0) return std::nullopt;
        return decode(file, box, blurSigma, fit);
      };
      image = co_await async::runThrottled(decodeTurns(), std::move(work));
    }
    if (image) insert(key, *image);
    m_decoding.erase(key);
    completer.complete(image);
    co_return image.value_or(QImage());
  }
}

QImage CoverImageCache::decode(const QString& file, QSize box, double blurSigma, ImageFit fit) {
  if (box.isEmpty()) return {};
  const auto sizeFor = [box, blurSigma, fit](QSize full) {
    QSize target = full.scaled(box, fit == ImageFit::contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding)
                       .expandedTo(QSize(1, 1));
    if (blurSigma > 0) target = (target / kBlurDownscale).expandedTo(QSize(1, 1));
    return target;
  };
  QImage image = pictures::decodeBounded(file, sizeFor);
  if (image.isNull()) return {};
  if (blurSigma > 0) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    const double sigma = blurSigma / kBlurDownscale;
    blurPass(image, sigma, false);
    blurPass(image, sigma, true);
  }
  return image;
}

}  // namespace zelk
