#pragma once
// An image file drawn to cover its box (cropped, centred) or fitted inside
// it, decoded for the box's size on a worker through the cover cache. Until it arrives, and when
// it cannot be read, the fallback image is drawn, and without one the
// fallback colour.
#include "core/images/image_fit.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <optional>

class QPainter;
class QTimer;

namespace QCoro {
template <typename T>
class Task;
}  // namespace QCoro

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
    // Keeps the picture as drawn, scaled and clipped, in device pixels, and
    // draws that 1:1 while the view's device size stays; for views drawn
    // many at a time under a scale (a poster sheet fitted to its window),
    // where scaling every image under its rounded clip at each paint costs
    // more than the rest of the page. The picture for a new device size is
    // made on a worker once the size has held for a moment; until it is
    // there, the kept one stands in, stretched without smoothing, where the
    // sizes are close (a window being resized), and the image is drawn
    // directly where they are not or where there is none from this image.
    bool keepsDrawn = false;
  };

  CoverImageView(std::optional<QString> file, Look look, QWidget* parent = nullptr);

  double opacity() const { return m_look.opacity; }
  void setOpacity(double opacity);

  // True once the file (not the fallback) is decoded and drawn.
  bool showsImage() const { return !m_image.isNull(); }
  bool showsFallbackImage() const { return m_image.isNull() && !m_fallback.isNull(); }
  // True once the file was found unreadable, or beyond the size the cover
  // cache decodes.
  bool failedToRead() const { return m_fileFailed; }
  // Whether a kept picture (see Look::keepsDrawn) is being made.
  bool isDrawing() const;

 Q_SIGNALS:
  // Each load that finished, with or without an image, also one served
  // from the cache at once.
  void loaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Where a kept picture (see Look::keepsDrawn) is drawn: the view's
  // `area` through `placed`, the device transform less the whole pixels of
  // the area's top-left corner, onto `size` device pixels.
  struct Placement {
    qint64 source = 0;  // the image's cache key
    QRectF area;
    QTransform placed;
    QSize size;

    bool operator==(const Placement& other) const;
  };
  struct Drawn {
    QImage picture;  // transparent around the drawn image
    Placement at;
  };
  struct Wanted {
    QImage image;
    ImageFit fit;
    Placement at;
  };

  void request();
  QSize boxPixels() const;
  bool paintKept(QPainter& painter, const QImage& shown, ImageFit fit);
  void drawWantedSoon();
  void drawWanted();
  static QCoro::Task<void> draw(QPointer<CoverImageView> view, Wanted wanted);

  std::optional<QString> m_file;
  Look m_look;
  QImage m_image;
  QImage m_fallback;
  QSize m_requested;
  bool m_fileFailed = false;
  Drawn m_drawn;
  std::optional<Wanted> m_wanted;
  bool m_drawing = false;
  QTimer* m_settle = nullptr;
};

}  // namespace zelk
