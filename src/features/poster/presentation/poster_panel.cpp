#include "features/poster/presentation/poster_panel.h"

#include "features/poster/presentation/poster_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>
#include <qdrawutil.h>

namespace zelk {

namespace {

// The title upper-cased on one line, cut with an ellipsis.
class PanelTitle final : public QWidget {
 public:
  PanelTitle(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text).toUpper()) {
    setObjectName(QStringLiteral("poster-panel-title"));
    setAccessibleName(m_text);
    setFixedHeight(static_cast<int>(std::ceil(poster::titleStyle().lineSpacing())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QString text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const poster::TextStyle style = poster::titleStyle();
    painter.setFont(style.font());
    painter.setPen(style.color);
    const QFontMetricsF metrics(style.font());
    painter.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()),
                     metrics.elidedText(m_text, Qt::ElideRight, width()));
  }

 private:
  QString m_text;
};

class AccentBar final : public QWidget {
 public:
  explicit AccentBar(QWidget* parent) : QWidget(parent) { setFixedSize(2, 14); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), poster::kAccent); }
};

}  // namespace

PosterPanel::PosterPanel(std::optional<QString> title, QWidget* content, QWidget* trailing, QMargins padding,
                         QWidget* parent)
    : QWidget(parent), m_content(content) {
  setObjectName(QStringLiteral("poster-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding);
  column->setSpacing(0);
  if (title) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new AccentBar(this), 0, Qt::AlignVCenter);
    row->addWidget(new PanelTitle(*title, this), 1);
    if (trailing != nullptr) row->addWidget(trailing);
    column->addLayout(row);
    column->addSpacing(8);
  }
  if (content != nullptr) {
    content->setParent(this);
    column->addWidget(content, 1);
  }
}

namespace {

void paintPanelFrame(QPainter& painter, const QRectF& area) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box = area.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(poster::kPanelFill);
  painter.drawRoundedRect(box, 4, 4);
  // The glow, kept inside the panel's own box: rings fading inwards.
  painter.setBrush(Qt::NoBrush);
  for (int ring = 1; ring <= 6; ++ring) {
    QColor glow = poster::kGlow;
    glow.setAlphaF(glow.alphaF() * (7 - ring) / 6.0);
    painter.setPen(QPen(glow, 3));
    painter.drawRoundedRect(box.adjusted(ring * 1.5, ring * 1.5, -ring * 1.5, -ring * 1.5), 4, 4);
  }
  painter.setPen(QPen(poster::kBorder, 1));
  painter.drawRoundedRect(box, 4, 4);
}

}  // namespace

// The frame's corners and edges are drawn once at the scale they are shown
// at and kept as a small nine-part image: stroking the glow's rings over the
// whole panel on every paint held the window for a sheet's first paint and
// again for each picture that arrived. The straight stretches of the rings
// are the same all along, so stretching the kept edges draws them exactly.
void PosterPanel::paintEvent(QPaintEvent*) {
  // Beyond the radius and the innermost ring with its pen.
  constexpr double kCorner = 16;
  QPainter painter(this);
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 ||
      width() <= 2 * kCorner + 2 || height() <= 2 * kCorner + 2) {
    paintPanelFrame(painter, QRectF(rect()));
    return;
  }
  const QSizeF scale(device.m11(), device.m22());
  const QMargins corner(qCeil(kCorner * scale.width()), qCeil(kCorner * scale.height()),
                        qCeil(kCorner * scale.width()), qCeil(kCorner * scale.height()));
  if (m_frame.isNull() || m_frameScale != scale) {
    m_frame = QPixmap(corner.left() * 2 + 1, corner.top() * 2 + 1);
    m_frame.fill(Qt::transparent);
    QPainter frame(&m_frame);
    frame.scale(scale.width(), scale.height());
    paintPanelFrame(frame, QRectF(0, 0, m_frame.width() / scale.width(), m_frame.height() / scale.height()));
    m_frameScale = scale;
  }
  // Pixel for pixel where the panel lies on the device.
  const QRectF shown = device.mapRect(QRectF(rect()));
  const QRect target(QPoint(qRound(shown.left()), qRound(shown.top())),
                     QPoint(qRound(shown.right()) - 1, qRound(shown.bottom()) - 1));
  painter.setWorldTransform(device.inverted() * painter.worldTransform());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  qDrawBorderPixmap(&painter, target, corner, m_frame, m_frame.rect(), corner);
}

PosterCell::PosterCell(QWidget* parent, double radius)
    : QWidget(parent), m_radius(radius), m_fill(poster::kCellFill), m_border(poster::kBorder) {}

void PosterCell::setFill(QColor fill) {
  m_fill = fill;
  update();
}

void PosterCell::setBorder(QColor border) {
  m_border = border;
  update();
}

void PosterCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(m_border, 1));
  painter.setBrush(m_fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

}  // namespace zelk
