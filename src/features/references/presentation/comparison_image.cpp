#include "features/references/presentation/comparison_image.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"
#include "features/references/domain/image_location.h"

#include <QPointer>

namespace zelk {

namespace {

QCoro::Task<void> decodeInto(QPointer<ComparisonImage> target, QString file, std::function<void(QImage)> done) {
  auto work = [file] { return ComparisonImage::decode(file); };
  QImage image = co_await async::runOnWorker(std::move(work));
  if (target) done(std::move(image));
}

}  // namespace

ComparisonImage::ComparisonImage(QString location, QObject* parent) : QObject(parent), m_location(std::move(location)) {
  if (m_location.isEmpty() || isWebAddress(m_location)) {
    m_state = State::broken;
    return;
  }
  std::function<void(QImage)> done = [this](QImage image) { finish(std::move(image)); };
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, drawn as such.
  async::launch(decodeInto(QPointer<ComparisonImage>(this), m_location, std::move(done)));
}

QImage ComparisonImage::decode(const QString& file) {
  // The one decoder of the app's pictures: refused beyond its cap, scaled
  // while decoding, never enlarged.
  return CoverImageCache::decode(file, QSize(kMaxSide, kMaxSide), 0, ImageFit::contain);
}

void ComparisonImage::finish(QImage image) {
  m_image = std::move(image);
  m_state = m_image.isNull() ? State::broken : State::ready;
  Q_EMIT changed();
}

}  // namespace zelk
