#pragma once
// The character portrait at its own size in a dialog, panned by dragging and
// zoomed with the wheel.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QLabel;

namespace zelk {

// The portrait at its own size, 85 % × 90 % of the window, panned and
// zoomed up to six times.
class CharacterPortraitViewer final : public QDialog {
  Q_OBJECT
 public:
  CharacterPortraitViewer(QString file, QWidget* window);
  double zoom() const { return m_zoom; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<void> load(QPointer<CharacterPortraitViewer> self, QString file, QSize box);

  QLabel* m_status = nullptr;
  QImage m_image;
  double m_zoom = 1.0;
  QPointF m_offset;
  QPoint m_lastDrag;
};

}  // namespace zelk
