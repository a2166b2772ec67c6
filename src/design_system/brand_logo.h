#pragma once
// A brand mark from the app's own image assets, fitted inside a box. An
// image that cannot be loaded shows the fallback icon instead.
#include <QImage>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace zelk {

class BrandLogo final : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { vector, raster, fallback };

  // `assetPath` is relative to the asset root ("assets/brands/...") or a
  // resource or absolute file path. `fallbackIcon` names a ZelkIcons icon.
  BrandLogo(const QString& assetPath, double width, double height, const QString& fallbackIcon,
            QWidget* parent = nullptr);
  ~BrandLogo() override;

  // How the asset is shown: an SVG path (extension compared without case) is
  // a vector image, anything else a raster image; either falls back when it
  // cannot be loaded.
  Kind kind() const { return m_kind; }
  const QString& assetPath() const { return m_assetPath; }
  // The asset path as the resource or file path it is read from.
  static QString resolve(const QString& assetPath);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_assetPath;
  double m_width;
  double m_height;
  QString m_fallbackIcon;
  Kind m_kind = Kind::fallback;
  std::unique_ptr<QSvgRenderer> m_svg;
  QImage m_image;
};

}  // namespace zelk
