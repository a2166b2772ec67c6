/*
 * Paints a PNG to use as a reference picture and hands back the path it was given. The figure and
 * the caption are placed by fractions of the size, so the composition scales with the picture.
 */
#pragma once
// Sample pictures for the tour's reference scenes: a gradient, a simple
// figure and a caption, each in its own hue.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace zelk::testing {

inline QString paintSamplePicture(const QString& path, int hue, const QString& caption, QSize size = QSize(480, 600)) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient backdrop(0, 0, size.width(), size.height());
  backdrop.setColorAt(0, QColor::fromHsv(hue, 90, 235));
  backdrop.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 170, 90));
  painter.fillRect(image.rect(), backdrop);
  // Hues wrap at 360 because fromHsv takes 0 to 359: a hue of 280 gives the figure (280 + 180) %
  // 360 = 100.
  const QColor figure = QColor::fromHsv((hue + 180) % 360, 60, 40, 210);
  painter.setPen(Qt::NoPen);
  painter.setBrush(figure);
  const double w = size.width();
  const double h = size.height();
  painter.drawEllipse(QPointF(w / 2, h * 0.32), w * 0.13, w * 0.15);
  painter.drawRoundedRect(QRectF(w * 0.30, h * 0.46, w * 0.40, h * 0.48), w * 0.12, w * 0.12);
  painter.setPen(QColor(255, 255, 255, 230));
  QFont font = painter.font();
  font.setPixelSize(int(h / 14));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, h * 0.04, w, h * 0.12), Qt::AlignCenter, caption);
  // The painter must let go of the image before it is saved.
  painter.end();
  image.save(path, "PNG");
  return path;
}

}  // namespace zelk::testing
