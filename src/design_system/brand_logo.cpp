/*
 * Loads a brand image once, in the constructor, and paints it scaled to fit its box. The path's
 * extension picks the SVG or the raster loader, and only a successful load moves the kind away
 * from fallback. That kind then decides both the widget's fixed size and the branch paintEvent()
 * takes.
 */
#include "design_system/brand_logo.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace zelk {

namespace {

// The largest rectangle of `content`'s aspect ratio that fits `box`, centred.
QRectF containRect(const QSizeF& content, const QRectF& box) {
  // An empty size has no aspect ratio to keep, so the whole box is used.
  if (content.isEmpty()) return box;
  // Content of 200 by 100 in a 50 by 50 box becomes 50 by 25, placed 12.5 below the top.
  const QSizeF fitted = content.scaled(box.size(), Qt::KeepAspectRatio);
  return QRectF(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                fitted.height());
}

// The app's own raster marks, decoded once: a screen of provider tiles
// builds dozens of logos from a handful of images. Files outside the
// resources are read each time, as they can change on disk.
QImage rasterImage(const QString& path) {
  static QHash<QString, QImage> decoded;
  const bool resource = path.startsWith(QLatin1Char(':'));
  if (resource) {
    const auto found = decoded.constFind(path);
    if (found != decoded.constEnd()) return *found;
  }
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  // A failed read is stored too, as a null image, so a broken resource is not read again.
  if (resource) decoded.insert(path, image);
  return image;
}

}  // namespace

BrandLogo::BrandLogo(const QString& assetPath, double width, double height, const QString& fallbackIcon,
                     QWidget* parent)
    : QWidget(parent), m_assetPath(assetPath), m_width(width), m_height(height), m_fallbackIcon(fallbackIcon) {
  const QString path = resolve(assetPath);
  if (assetPath.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    auto renderer = std::make_unique<QSvgRenderer>(path);
    if (renderer->isValid()) {
      m_svg = std::move(renderer);
      m_kind = Kind::vector;
    }
  } else {
    m_image = rasterImage(path);
    if (!m_image.isNull()) m_kind = Kind::raster;
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Must follow the loading above, as sizeHint() depends on m_kind.
  setFixedSize(sizeHint());
  // The fallback icon takes its colour from the theme, so a theme change needs a repaint.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

// Defined here because unique_ptr needs the complete QSvgRenderer to delete it, and the header
// only declares it.
BrandLogo::~BrandLogo() = default;

QString BrandLogo::resolve(const QString& assetPath) {
  // Paths starting with ':' or '/' stay as they are; "assets/a.png" becomes ":/assets/a.png".
  if (assetPath.startsWith(QLatin1Char(':')) || assetPath.startsWith(QLatin1Char('/'))) return assetPath;
  return QStringLiteral(":/") + assetPath;
}

QSize BrandLogo::sizeHint() const {
  // Rounded up so that a fractional box is not cut: a width of 20.5 takes 21 pixels.
  const int w = static_cast<int>(std::ceil(m_width));
  // The fallback icon is as large as the width, whatever the height.
  const int h = static_cast<int>(std::ceil(m_kind == Kind::fallback ? m_width : m_height));
  return {w, h};
}

void BrandLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF box(0, 0, m_width, m_kind == Kind::fallback ? m_width : m_height);
  switch (m_kind) {
    case Kind::vector:
      m_svg->render(&painter, containRect(m_svg->defaultSize(), box));
      break;
    case Kind::raster:
      painter.drawImage(containRect(m_image.size(), box), m_image);
      break;
    case Kind::fallback: {
      const int size = static_cast<int>(std::round(m_width));
      const QColor outline = ZelkThemeContext::theme().colorScheme.outline();
      painter.drawPixmap(QPointF(0, 0), ZelkIcons::pixmap(m_fallbackIcon, size, outline, paintPixelRatio(painter)));
      break;
    }
  }
}

}  // namespace zelk
