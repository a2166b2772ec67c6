#include "design_system/zelk_icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QRandomGenerator>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace zelk {

QString ZelkIcons::path(const QString& name) {
  return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

namespace {

// The icon drawn afresh: the SVG parsed and rendered, then tinted.
QPixmap renderedPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
  QSvgRenderer renderer(ZelkIcons::path(name));
  if (!renderer.isValid() || size <= 0) return {};
  const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // The drawings are black; keep their shape and take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
  }
  QPixmap result = QPixmap::fromImage(image);
  result.setDevicePixelRatio(devicePixelRatio);
  return result;
}

}  // namespace

QPixmap ZelkIcons::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
  // The pixmap cache belongs to the GUI thread.
  if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread()) {
    return renderedPixmap(name, size, color, devicePixelRatio);
  }
  const QString key =
      QStringLiteral("zelk-icon/%1/%2/%3/%4").arg(name).arg(size).arg(color.rgba()).arg(devicePixelRatio);
  QPixmap cached;
  if (!QPixmapCache::find(key, &cached)) {
    cached = renderedPixmap(name, size, color, devicePixelRatio);
    QPixmapCache::insert(key, cached);
  }
  return cached;
}

QIcon ZelkIcons::icon(const QString& name, const QColor& color, int size) {
  QIcon icon;
  for (qreal ratio : {1.0, 2.0}) icon.addPixmap(pixmap(name, size, color, ratio));
  return icon;
}

QString ZelkIcons::tintedFile(const QString& name, const QColor& color, const QString& folder) {
  const QString target =
      folder + QLatin1Char('/') + name + QLatin1Char('-') + color.name(QColor::HexArgb).mid(1) + QStringLiteral(".svg");
  QFile source(path(name));
  if (!source.open(QIODevice::ReadOnly)) return {};
  // The drawings use black for every stroke and fill.
  QByteArray svg = source.readAll();
  svg.replace("#000", color.name(QColor::HexRgb).toLatin1());
  if (color.alpha() != 255) {
    svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
  }
  // A cache of what the resource gives: a file is taken only when it holds
  // these bytes, so one a power cut left empty or torn is made again, and
  // none is ever flushed (the window would wait on the disk at each theme).
  QFile existing(target);
  if (existing.open(QIODevice::ReadOnly)) {
    if (existing.size() == svg.size() && existing.readAll() == svg) return target;
    existing.close();
  }
  // Written under a name of its own and renamed whole, so neither a reader
  // nor a second writer ever meets a half-written file at the target's name.
  const QString temporary =
      target + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp");
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
  const bool written = file.write(svg) == svg.size() && file.flush();
  file.close();
#ifdef Q_OS_WIN
  // Windows renames onto no existing name.
  QFile::remove(target);
#endif
  if (!written || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(temporary);
    return {};
  }
  return target;
}

qreal paintPixelRatio(QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  if (engine != nullptr && engine->paintDevice() != nullptr) return engine->paintDevice()->devicePixelRatioF();
  return painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
}

}  // namespace zelk
