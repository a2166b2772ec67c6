#include "core/images/cover_image_view.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace zelk {

namespace {

QCoro::Task<void> fetchInto(QPointer<CoverImageView> view, QString file, QSize box, double blur, ImageFit fit,
                            QImage CoverImageView::*target, bool CoverImageView::*failed);

// A kept picture stands in, stretched without smoothing, for a device size
// at most this far off its own (a share of its width or height): a step of
// a window being resized, never a jump to another scale.
constexpr double kStandInStretch = 0.1;
// Larger views are drawn directly: their picture would cost as much memory
// as a screen.
constexpr qint64 kMaxKeptPixels = 4'000'000;
// How long a device size holds before its picture is made: no picture is
// made for the sizes a window passes through while it is being resized.
constexpr int kSettleMilliseconds = 100;

}  // namespace

CoverImageView::CoverImageView(std::optional<QString> file, Look look, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)), m_look(std::move(look)) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  if (m_look.keepsDrawn) {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMilliseconds);
    connect(m_settle, &QTimer::timeout, this, [this] {
      if (m_wanted && !m_drawing) drawWanted();
    });
  }
}

bool CoverImageView::isDrawing() const { return m_drawing || (m_settle != nullptr && m_settle->isActive()); }

void CoverImageView::setOpacity(double opacity) {
  if (opacity == m_look.opacity) return;
  m_look.opacity = opacity;
  update();
}

QSize CoverImageView::boxPixels() const {
  const QRect inner = rect().marginsRemoved(QMargins(m_look.margin, m_look.margin, m_look.margin, m_look.margin));
  return CoverImageCache::boxFor(inner.size().expandedTo(QSize(1, 1)), devicePixelRatioF());
}

void CoverImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) request();
}

void CoverImageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  request();
}

void CoverImageView::request() {
  const QSize box = boxPixels();
  if (width() <= 0 || height() <= 0 || box == m_requested) return;
  m_requested = box;
  CoverImageCache& cache = CoverImageCache::instance();
  const double blur = m_look.blurSigma * devicePixelRatioF();
  if (m_look.fallbackFile && m_fallback.isNull()) {
    // The fallback artwork is small and shared; it is read at its own size.
    if (const auto cached = cache.cached(*m_look.fallbackFile, box, blur)) {
      m_fallback = *cached;
    } else {
      async::launch(
          fetchInto(this, *m_look.fallbackFile, box, blur, ImageFit::cover, &CoverImageView::m_fallback, nullptr));
    }
  }
  if (m_file && !m_fileFailed) {
    if (const auto cached = cache.cached(*m_file, box, blur, m_look.fit)) {
      m_image = *cached;
      m_fileFailed = m_image.isNull();
      update();
      Q_EMIT loaded();
      return;
    }
    async::launch(fetchInto(this, *m_file, box, blur, m_look.fit, &CoverImageView::m_image,
                            &CoverImageView::m_fileFailed));
  }
}

namespace {

QCoro::Task<void> fetchInto(QPointer<CoverImageView> view, QString file, QSize box, double blur, ImageFit fit,
                            QImage CoverImageView::*target, bool CoverImageView::*failed) {
  const QImage image = co_await CoverImageCache::instance().load(file, box, blur, fit, view.data());
  if (!view) co_return;
  // A newer request for a larger box may already have delivered; a smaller
  // image does not replace a larger one.
  QImage& slot = (*view).*target;
  if (slot.isNull() || image.width() >= slot.width()) {
    if (!image.isNull()) slot = image;
  }
  if (failed != nullptr && image.isNull()) (*view).*failed = true;
  view->update();
  Q_EMIT view->loaded();
}

void drawCovering(QPainter& painter, const QRectF& area, const QImage& image) {
  const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target(area.x() + (area.width() - scaled.width()) / 2, area.y() + (area.height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  painter.drawImage(target, image);
}

void drawContained(QPainter& painter, const QRectF& area, const QImage& image) {
  const QSizeF scaled = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
  const QRectF target(area.x() + (area.width() - scaled.width()) / 2, area.y() + (area.height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  painter.drawImage(target, image);
}

// `image` in `area` as the view shows it: smoothed, under its rounded clip.
void paintImage(QPainter& painter, const QRectF& area, int radius, int margin, const QImage& image, ImageFit fit) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (radius > 0) {
    QPainterPath clip;
    clip.addRoundedRect(area, radius, radius);
    painter.setClipPath(clip);
  }
  if (fit == ImageFit::contain) {
    drawContained(painter, area.marginsRemoved(QMarginsF(margin, margin, margin, margin)), image);
  } else {
    drawCovering(painter, area, image);
  }
}

}  // namespace

bool CoverImageView::Placement::operator==(const Placement& other) const {
  // Compared with a tolerance: the same place reached from another corner
  // (a grab of the window rather than the window) differs by rounding.
  return source == other.source && area == other.area && size == other.size &&
         qFuzzyCompare(placed.m11(), other.placed.m11()) && qFuzzyCompare(placed.m22(), other.placed.m22()) &&
         std::abs(placed.dx() - other.placed.dx()) < 1e-6 && std::abs(placed.dy() - other.placed.dy()) < 1e-6;
}

bool CoverImageView::paintKept(QPainter& painter, const QImage& shown, ImageFit fit) {
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale) return false;
  const QRectF area = rect();
  const QRectF onDevice = device.mapRect(area);
  // The picture starts at a whole device pixel; the fraction stays in its
  // transform, so it is drawn exactly where the view would draw.
  const QPointF corner(std::floor(onDevice.left()), std::floor(onDevice.top()));
  const Placement at{shown.cacheKey(), area, device * QTransform::fromTranslate(-corner.x(), -corner.y()),
                     QSize(static_cast<int>(std::ceil(onDevice.right() - corner.x())),
                           static_cast<int>(std::ceil(onDevice.bottom() - corner.y())))};
  if (at.size.isEmpty() || qint64(at.size.width()) * at.size.height() > kMaxKeptPixels) return false;
  const bool current = !m_drawn.picture.isNull() && m_drawn.at == at;
  if (current) {
    m_wanted.reset();
    m_settle->stop();
  } else {
    m_wanted = Wanted{shown, fit, at};
    if (!m_drawing) drawWantedSoon();
  }
  if (m_drawn.picture.isNull() || m_drawn.at.source != at.source) return false;
  painter.setOpacity(m_look.opacity);
  // Unsmoothed, the picture is copied (or stretched) row by row; smoothed,
  // it would be sampled pixel by pixel even one to one.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (current) {
    // In device pixels, one to one.
    painter.setWorldTransform(QTransform::fromTranslate(corner.x(), corner.y()) * device.inverted());
    painter.drawImage(QPointF(0, 0), m_drawn.picture);
    return true;
  }
  const QRectF from = m_drawn.at.placed.mapRect(m_drawn.at.area);
  if (std::abs(onDevice.width() / from.width() - 1) > kStandInStretch ||
      std::abs(onDevice.height() / from.height() - 1) > kStandInStretch) {
    return false;
  }
  painter.drawImage(area, m_drawn.picture, from);
  return true;
}

void CoverImageView::drawWantedSoon() {
  // Without a picture of this image every paint draws it directly: the
  // first one is made at once.
  if (m_drawn.picture.isNull() || m_drawn.at.source != m_wanted->at.source) {
    m_settle->stop();
    drawWanted();
  } else {
    m_settle->start();
  }
}

void CoverImageView::drawWanted() {
  m_drawing = true;
  async::launch(draw(this, *m_wanted));
}

QCoro::Task<void> CoverImageView::draw(QPointer<CoverImageView> view, Wanted wanted) {
  const int radius = view->m_look.radius;
  const int margin = view->m_look.margin;
  // Named, not a temporary: g++ 12 destroys a capturing lambda made inside a
  // co_await expression twice.
  auto work = [wanted, radius, margin] {
    QImage picture(wanted.at.size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setTransform(wanted.at.placed);
    paintImage(painter, wanted.at.area, radius, margin, wanted.image, wanted.fit);
    return picture;
  };
  QImage picture = co_await async::runOnWorker(std::move(work));
  if (!view) co_return;
  view->m_drawing = false;
  view->m_drawn = Drawn{std::move(picture), wanted.at};
  if (view->m_wanted && view->m_wanted->at == wanted.at) {
    view->m_wanted.reset();
    view->update();
  } else if (view->m_wanted) {
    // The view was drawn at another size meanwhile (a window being
    // resized): the picture for that size is made next, and the view is
    // drawn again only once it is there.
    view->drawWantedSoon();
  }
}

void CoverImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool withImage = !m_image.isNull();
  if (m_look.keepsDrawn && (withImage || !m_fallback.isNull()) &&
      paintKept(painter, withImage ? m_image : m_fallback, withImage ? m_look.fit : ImageFit::cover)) {
    return;
  }
  painter.setOpacity(m_look.opacity);
  const QRectF area = rect();
  if (withImage) {
    paintImage(painter, area, m_look.radius, m_look.margin, m_image, m_look.fit);
  } else if (!m_fallback.isNull()) {
    paintImage(painter, area, m_look.radius, m_look.margin, m_fallback, ImageFit::cover);
  } else if (m_look.fallbackFill.isValid()) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_look.radius > 0) {
      QPainterPath clip;
      clip.addRoundedRect(area, m_look.radius, m_look.radius);
      painter.setClipPath(clip);
    }
    painter.fillRect(area, m_look.fallbackFill);
  }
}

}  // namespace zelk
