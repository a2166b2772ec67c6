/*
 * Crops by choosing a source rectangle inside the image, so the painter's clip is left alone.
 */
#include "core/images/image_fit.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace zelk {

void drawCoveringPart(QPainter& painter, const QRect& target, const QImage& image) {
  const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(target.size()), Qt::KeepAspectRatioByExpanding);
  const double sx = image.width() / scaled.width();
  const double sy = image.height() / scaled.height();
  // A 200 × 100 image on a 50 × 50 target scales to 100 × 50: sx is 2, and the source is 100 × 100
  // from x 50.
  const QRectF source((scaled.width() - target.width()) / 2 * sx, (scaled.height() - target.height()) / 2 * sy,
                      target.width() * sx, target.height() * sy);
  painter.drawImage(QRectF(target), image, source);
}

}  // namespace zelk
