#include "core/images/cover_image_view.h"

#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace zelk {

namespace {

QCoro::Task<void> fetchInto(QPointer<CoverImageView> view, QString file, QSize box, double blur, ImageFit fit,
                            QImage CoverImageView::*target, bool CoverImageView::*failed);

}  // namespace

CoverImageView::CoverImageView(std::optional<QString> file, Look look, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)), m_look(std::move(look)) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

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
  const QImage image = co_await CoverImageCache::instance().load(file, box, blur, fit);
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

}  // namespace

void CoverImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setOpacity(m_look.opacity);
  const QRectF area = rect();
  if (m_look.radius > 0) {
    QPainterPath clip;
    clip.addRoundedRect(area, m_look.radius, m_look.radius);
    painter.setClipPath(clip);
  }
  if (!m_image.isNull() && m_look.fit == ImageFit::contain) {
    drawContained(painter, area.marginsRemoved(QMarginsF(m_look.margin, m_look.margin, m_look.margin, m_look.margin)),
                  m_image);
  } else if (!m_image.isNull()) {
    drawCovering(painter, area, m_image);
  } else if (!m_fallback.isNull()) {
    drawCovering(painter, area, m_fallback);
  } else if (m_look.fallbackFill.isValid()) {
    painter.fillRect(area, m_look.fallbackFill);
  }
}

}  // namespace zelk
