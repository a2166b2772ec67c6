#include "features/poster/presentation/blueprint_block_views.h"

#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelk {

namespace {

constexpr double kTierGap = 12;
constexpr int kTierLink = 22;

// The outline mark of an event kind, drawn in the accent colour.
void paintEventMark(QPainter& painter, const QRectF& box, int kind) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(poster::kAccent, std::max(1.2, box.width() / 11)));
  painter.setBrush(Qt::NoBrush);
  const QRectF inner = box.adjusted(box.width() * 0.14, box.height() * 0.14, -box.width() * 0.14, -box.height() * 0.14);
  const QPointF c = inner.center();
  QPainterPath path;
  switch (kind) {
    case 1:  // diamond
      path.moveTo(c.x(), inner.top());
      path.lineTo(inner.right(), c.y());
      path.lineTo(c.x(), inner.bottom());
      path.lineTo(inner.left(), c.y());
      path.closeSubpath();
      break;
    case 2:  // triangle
      path.moveTo(c.x(), inner.top());
      path.lineTo(inner.right(), inner.bottom());
      path.lineTo(inner.left(), inner.bottom());
      path.closeSubpath();
      break;
    case 3: {  // star
      const double outer = inner.width() / 2;
      const double innerRadius = outer * 0.45;
      for (int point = 0; point < 10; ++point) {
        const double angle = -M_PI / 2 + point * M_PI / 5;
        const double radius = point % 2 == 0 ? outer : innerRadius;
        const QPointF at(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (point == 0) {
          path.moveTo(at);
        } else {
          path.lineTo(at);
        }
      }
      path.closeSubpath();
      break;
    }
    default:
      path.addEllipse(inner);
  }
  painter.drawPath(path);
  painter.restore();
}

}  // namespace

std::vector<QLineF> posterTierLinkLines(int k, double c, QSizeF box) {
  const double w = box.width();
  const double h = box.height();
  std::vector<QLineF> lines{QLineF(w / 2, 0, w / 2, h / 2)};
  if (k <= 0) return lines;
  const double x0 = w / 2 - (k * c + (k - 1) * kTierGap) / 2 + c / 2;
  const double step = c + kTierGap;
  if (k > 1) lines.emplace_back(x0, h / 2, x0 + (k - 1) * step, h / 2);
  for (int i = 0; i < k; ++i) lines.emplace_back(x0 + i * step, h / 2, x0 + i * step, h);
  return lines;
}

BlueprintRule::BlueprintRule(Qt::Orientation orientation, double thickness, QColor colour, int extent)
    : m_orientation(orientation), m_thickness(thickness), m_colour(colour) {
  if (orientation == Qt::Horizontal) {
    setFixedHeight(extent);
  } else {
    setFixedWidth(extent);
  }
}

void BlueprintRule::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(m_colour, m_thickness));
  if (m_orientation == Qt::Horizontal) {
    painter.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
  } else {
    painter.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
  }
}

BlueprintAxisPiece::BlueprintAxisPiece(double lineWidth, double diameter, QColor fill)
    : m_line(lineWidth), m_diameter(diameter), m_fill(fill) {
  setFixedHeight(static_cast<int>(std::ceil(diameter + 2)));
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void BlueprintAxisPiece::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPointF centre(width() / 2.0, height() / 2.0);
  painter.setPen(QPen(poster::kAccent, m_line));
  painter.drawLine(QPointF(0, centre.y()), QPointF(width(), centre.y()));
  painter.setPen(QPen(poster::kAccent, 2));
  painter.setBrush(m_fill);
  const double r = (m_diameter - 2) / 2;
  painter.drawEllipse(centre, r, r);
}

BlueprintEventMark::BlueprintEventMark(int size) { setFixedSize(size, size); }

void BlueprintEventMark::setKind(int kind) {
  m_kind = kind;
  update();
}

void BlueprintEventMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintEventMark(painter, rect(), m_kind);
}

void BlueprintEventMark::mousePressEvent(QMouseEvent* event) { event->accept(); }

void BlueprintEventMark::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
}

BlueprintTapCell::BlueprintTapCell(double radius) : PosterCell(nullptr, radius) { setCursor(Qt::PointingHandCursor); }

void BlueprintTapCell::mousePressEvent(QMouseEvent* event) { event->accept(); }

void BlueprintTapCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
}

class BlueprintHierarchyView::LinkView final : public QWidget {
 public:
  using QWidget::QWidget;
  void setLink(int k, double c) {
    if (k == m_k && c == m_c) return;
    m_k = k;
    m_c = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(poster::kMuted, 1.2));
    for (const QLineF& line : posterTierLinkLines(m_k, m_c, size())) painter.drawLine(line);
  }

 private:
  int m_k = 0;
  double m_c = 0;
};

BlueprintHierarchyView::BlueprintHierarchyView(std::vector<std::vector<PosterImageSlot*>> tiers)
    : m_tiers(std::move(tiers)) {
  for (const auto& tier : m_tiers) {
    for (PosterImageSlot* slot : tier) slot->setParent(this);
  }
  for (std::size_t i = 1; i < m_tiers.size(); ++i) m_links.push_back(new LinkView(this));
}

void BlueprintHierarchyView::resizeEvent(QResizeEvent*) {
  std::size_t widest = 1;
  for (const auto& tier : m_tiers) widest = std::max(widest, tier.size());
  const double m = static_cast<double>(widest);
  const double w = width();
  const double c = (w - (m - 1) * kTierGap) / m;
  const int count = static_cast<int>(m_tiers.size());
  if (count == 0) return;
  const double rowHeight = (height() - (count - 1) * kTierLink) / static_cast<double>(count);
  double y = 0;
  for (int t = 0; t < count; ++t) {
    const auto& tier = m_tiers[t];
    const double k = static_cast<double>(tier.size());
    const double total = k * c + (k - 1) * kTierGap;
    double x = (w - total) / 2;
    for (PosterImageSlot* slot : tier) {
      slot->setGeometry(QRectF(x, y, c, rowHeight).toRect());
      x += c + kTierGap;
    }
    y += rowHeight;
    if (t + 1 < count) {
      m_links[t]->setLink(static_cast<int>(m_tiers[t + 1].size()), c);
      m_links[t]->setGeometry(0, static_cast<int>(std::lround(y)), width(), kTierLink);
      y += kTierLink;
    }
  }
}

BlueprintAspectBox::BlueprintAspectBox(QWidget* child, double aspect) : m_child(child), m_aspect(aspect) {
  child->setParent(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void BlueprintAspectBox::resizeEvent(QResizeEvent*) {
  const int wanted = static_cast<int>(std::lround(height() * m_aspect));
  if (width() != wanted) setFixedWidth(wanted);
  m_child->setGeometry(rect());
}

}  // namespace zelk
