#include "features/character/presentation/character_image_box.h"

#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelk {

CharacterImageBox::CharacterImageBox(QString file, Mode mode, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)), m_mode(mode) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void CharacterImageBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) request();
}

void CharacterImageBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  request();
}

void CharacterImageBox::request() {
  if (m_failed || width() <= 0 || height() <= 0) return;
  const QSize box = CoverImageCache::boxFor(size(), devicePixelRatioF());
  if (box == m_requested) return;
  m_requested = box;
  if (const auto cached = CoverImageCache::instance().cached(m_file, box)) {
    m_image = *cached;
    m_failed = m_image.isNull();
    update();
    Q_EMIT decoded(!m_failed);
    return;
  }
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, drawn as such.
  async::launch(fetch(this, m_file, box));
}

QCoro::Task<void> CharacterImageBox::fetch(QPointer<CharacterImageBox> self, QString file, QSize box) {
  const QImage image = co_await CoverImageCache::instance().load(file, box, 0, ImageFit::cover, self.data());
  if (!self) co_return;
  if (image.isNull()) {
    self->m_failed = true;
  } else if (self->m_image.isNull() || image.width() >= self->m_image.width()) {
    self->m_image = image;
  }
  self->update();
  Q_EMIT self->decoded(!self->m_failed);
}

void CharacterImageBox::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 8, 8);
  painter.setClipPath(clip);
  const QSizeF image = m_image.size();
  const QSizeF area = size();
  const double scale = m_mode == Mode::cover
                           ? std::max(area.width() / image.width(), area.height() / image.height())
                           : std::min(area.width() / image.width(), area.height() / image.height());
  const QSizeF drawn = image * scale;
  const QRectF target(QPointF((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2), drawn);
  painter.drawImage(target, m_image);
}

}  // namespace zelk
