#pragma once
// The panes of the comparison screen. Each draws its picture contained in a
// translucent black backdrop, or a 64-pixel broken-image sign, with a label
// chip 12 pixels from its top left corner. All panes of a screen share one
// pan and zoom, so both pictures move together.
#include "features/references/domain/image_comparison_mode.h"

#include <QPointF>
#include <QWidget>

#include <optional>

namespace zelk {

class ComparisonImage;

// Pan and zoom of the comparison area, kept across mode switches.
class ComparisonViewport final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMinScale = 1.0;
  static constexpr double kMaxScale = 8.0;

  using QObject::QObject;

  double scale() const { return m_scale; }
  QPointF offset() const { return m_offset; }
  void panBy(QPointF delta);
  // Zooms by `factor` keeping `anchor` (relative to the pane centre) still.
  void zoomBy(double factor, QPointF anchor);

 Q_SIGNALS:
  void changed();

 private:
  double m_scale = 1.0;
  QPointF m_offset;
};

// Shared by the panes: pointer drags pan, the wheel zooms.
class ComparisonSurface : public QWidget {
  Q_OBJECT

 public:
  ComparisonSurface(ComparisonViewport* viewport, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Draws one picture (or its broken sign) and its chip inside `area`.
  void paintPicture(QPainter& painter, const QRect& area, const ComparisonImage& image, const QString& label,
                    double opacity = 1.0, std::optional<QRect> clip = std::nullopt, bool chipAtRight = false) const;

  ComparisonViewport* m_viewport;

 private:
  std::optional<QPointF> m_dragFrom;
};

class ImagePane final : public ComparisonSurface {
  Q_OBJECT

 public:
  ImagePane(QString label, ComparisonImage* image, ComparisonViewport* viewport, QWidget* parent = nullptr);

  const QString& label() const { return m_label; }
  // Whether the pane shows the broken-image sign.
  bool isBroken() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_label;
  ComparisonImage* m_image;
};

// The reference below and the generated picture above it: drawn with the
// overlay value as its opacity, or (swipe) only over the left half.
class ComparisonPane final : public ComparisonSurface {
  Q_OBJECT

 public:
  ComparisonPane(ComparisonImage* reference, ComparisonImage* generated, ComparisonViewport* viewport,
                 QWidget* parent = nullptr);

  void setMode(ImageComparisonMode mode);
  void setOverlay(double value);
  ImageComparisonMode mode() const { return m_mode; }
  double overlay() const { return m_overlay; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ComparisonImage* m_reference;
  ComparisonImage* m_generated;
  ImageComparisonMode m_mode = ImageComparisonMode::overlay;
  double m_overlay = 0.5;
};

}  // namespace zelk
