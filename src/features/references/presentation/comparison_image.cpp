#include "features/references/presentation/comparison_image.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"
#include "core/images/picture_file.h"
#include "features/references/domain/image_location.h"

#include <QImageReader>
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
  const std::unique_ptr<QFile> picture = openPictureFile(file);
  if (!picture) return {};
  QImageReader reader(picture.get());
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  // A declared size beyond any real picture is refused before decoding.
  if (!full.isValid() || full.isEmpty() || qint64(full.width()) * full.height() > CoverImageCache::kMaxPixels) {
    return {};
  }
  if (std::max(full.width(), full.height()) > kMaxSide) {
    reader.setScaledSize(full.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
  }
  return reader.read();
}

void ComparisonImage::finish(QImage image) {
  m_image = std::move(image);
  m_state = m_image.isNull() ? State::broken : State::ready;
  Q_EMIT changed();
}

}  // namespace zelk
