/*
 * Paints a widget into an image and reads colours back from it. The image is in device pixels, so
 * pixelAt needs the scale that renderWidget was given; near then allows for small rounding
 * differences.
 */
#include "ui_test_support.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace zelk::testing {

QImage renderWidget(QWidget* widget, qreal scale) {
  widget->ensurePolished();
  QPixmap pixmap(widget->size() * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  widget->render(&pixmap);
  return pixmap.toImage();
}

QColor pixelAt(const QImage& image, int x, int y, qreal scale) {
  // Floors to a device pixel: x = 3 at scale 1.5 is 4.5, so column 4.
  return image.pixelColor(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor(y * scale)));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QString galleryFolder() {
  const QString folder = QString::fromStdString(::testing::TempDir()) + QStringLiteral("zelk-ui-gallery");
  QDir().mkpath(folder);
  return folder;
}

}  // namespace zelk::testing
