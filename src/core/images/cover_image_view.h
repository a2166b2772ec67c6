#pragma once
// An image file drawn to cover its box (cropped, centred) or fitted inside
// it, decoded for the box's size on a worker through the cover cache. Until it arrives, and when
// it cannot be read, the fallback image is drawn, and without one the
// fallback colour.
#include "core/images/image_fit.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

namespace zelk {

class CoverImageView final : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    int radius = 0;
    double opacity = 1.0;
    // Gaussian sigma in box pixels; 0 draws the image sharp.
    double blurSigma = 0;
    std::optional<QString> fallbackFile{};
    QColor fallbackFill{};
    ImageFit fit = ImageFit::cover;
    // Space kept free around a contained image.
    int margin = 0;
  };

  CoverImageView(std::optional<QString> file, Look look, QWidget* parent = nullptr);

  double opacity() const { return m_look.opacity; }
  void setOpacity(double opacity);

  // True once the file (not the fallback) is decoded and drawn.
  bool showsImage() const { return !m_image.isNull(); }
  bool showsFallbackImage() const { return m_image.isNull() && !m_fallback.isNull(); }

 Q_SIGNALS:
  // Each load that finished, with or without an image, also one served
  // from the cache at once.
  void loaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void request();
  QSize boxPixels() const;

  std::optional<QString> m_file;
  Look m_look;
  QImage m_image;
  QImage m_fallback;
  QSize m_requested;
  bool m_fileFailed = false;
};

}  // namespace zelk
