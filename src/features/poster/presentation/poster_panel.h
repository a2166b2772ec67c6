#pragma once
// A framed box of a poster (panel fill, 1-unit border, radius 4, a soft
// glow) holding, inside its padding, an optional title row (a 2 × 14 accent
// bar, the title upper-cased on one line, an optional trailing view) and
// the content, which takes the remaining height.
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace zelk {

class PosterPanel final : public QWidget {
  Q_OBJECT

 public:
  static QMargins defaultPadding() { return {14, 10, 14, 12}; }

  PosterPanel(std::optional<QString> title, QWidget* content, QWidget* trailing = nullptr,
              QMargins padding = defaultPadding(), QWidget* parent = nullptr);

  QWidget* content() const { return m_content; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* m_content;
  // The frame's corners and edges in device pixels, and the scale they were
  // drawn at.
  QPixmap m_frame;
  QSizeF m_frameScale;
};

// A box with the cell fill and the 1-unit border (cards, chips, marks);
// `radius` rounds its corners.
class PosterCell : public QWidget {
  Q_OBJECT

 public:
  explicit PosterCell(QWidget* parent = nullptr, double radius = 0);
  void setFill(QColor fill);
  void setBorder(QColor border);
  QColor fill() const { return m_fill; }
  QColor border() const { return m_border; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_radius;
  QColor m_fill;
  QColor m_border;
};

}  // namespace zelk
