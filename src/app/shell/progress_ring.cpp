#include "app/shell/progress_ring.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>
#include <QTimer>

namespace zelk {

namespace {

constexpr int kStrokeWidth = 4;
constexpr int kStepDegrees = 12;
constexpr int kFrameMs = 33;

}  // namespace

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
  setObjectName(QStringLiteral("progress-ring"));
  setFixedSize(kSize, kSize);
  m_timer->setInterval(kFrameMs);
  connect(m_timer, &QTimer::timeout, this, [this] {
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
  });
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void ProgressRing::showEvent(QShowEvent*) { m_timer->start(); }

void ProgressRing::hideEvent(QHideEvent*) { m_timer->stop(); }

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const QRectF ring = QRectF(rect()).adjusted(kStrokeWidth, kStrokeWidth, -kStrokeWidth, -kStrokeWidth);
  painter.setPen(QPen(withAlpha(palette.accent, 0.18), kStrokeWidth));
  painter.drawEllipse(ring);
  QPen arc(palette.accent, kStrokeWidth);
  arc.setCapStyle(Qt::RoundCap);
  painter.setPen(arc);
  // Qt counts angles in sixteenths of a degree, anticlockwise.
  painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

}  // namespace zelk
