/*
 * Draws the comparison's pictures, either one to a pane or two layered in a single pane, and turns
 * mouse input into pan and zoom. Drags and wheel turns change only the viewport, whose signal
 * repaints every surface connected to it, so panes given the same viewport move together. Painting
 * reads scale and offset back from the viewport, with the offset measured in widget pixels from
 * the pane's centre. A picture that finishes loading repaints its pane through its own signal.
 */
#include "features/references/presentation/comparison_panes.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"
#include "features/references/presentation/comparison_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

constexpr int kBrokenIcon = 64;
constexpr int kChipInset = 12;
const QString kBrokenImageIcon = QStringLiteral("references_broken_image");

void paintChip(QPainter& painter, const QRect& area, const QString& label, const QFont& base, bool atRight) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QFont font = ZelkThemeContext::theme().textTheme.style(ZelkTextRole::labelMedium).font(base);
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(label) + 20;
  // QRect::right() is the last pixel inside, hence the + 1: in an area 400 wide at x 0, a chip 100
  // wide starts at 399 - 12 - 100 + 1 = 288 and leaves 12 pixels free.
  const QRect chip(atRight ? area.right() - kChipInset - width + 1 : area.left() + kChipInset, area.top() + kChipInset,
                   width, metrics.height() + 10);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(chip), 8, 8);
  painter.fillPath(shape, palette.surfaceRaised);
  painter.setPen(QPen(palette.border, 1));
  painter.drawPath(shape);
  painter.setFont(font);
  painter.setPen(palette.textPrimary);
  painter.drawText(chip, Qt::AlignCenter, label);
}

}  // namespace

void ComparisonViewport::panBy(QPointF delta) {
  if (delta.isNull()) return;
  m_offset += delta;
  Q_EMIT changed();
}

// The anchor is measured from the pane's centre, as the offset is. Going from scale 1 to 2 at
// anchor x 100 with no offset gives 100 - 100 * 2 = -100, and the point once at 100 is drawn at
// -100 + 200 = 100 again.
void ComparisonViewport::zoomBy(double factor, QPointF anchor) {
  const double next = std::clamp(m_scale * factor, kMinScale, kMaxScale);
  // At a limit the clamp gives back the current scale, so further wheel turns neither shift the
  // offset nor repaint.
  if (next == m_scale) return;
  // The point under the pointer stays where it is.
  m_offset = anchor - (anchor - m_offset) * (next / m_scale);
  m_scale = next;
  // Fully zoomed out, the picture returns to the centre, even if that moves the point under the
  // pointer. The exact comparison works because the clamp returns the limit itself.
  if (m_scale == kMinScale) m_offset = {};
  Q_EMIT changed();
}

ComparisonSurface::ComparisonSurface(ComparisonViewport* viewport, QWidget* parent)
    : QWidget(parent), m_viewport(viewport) {
  setCursor(Qt::OpenHandCursor);
  connect(viewport, &ComparisonViewport::changed, this, qOverload<>(&QWidget::update));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void ComparisonSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_dragFrom = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void ComparisonSurface::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragFrom) return QWidget::mouseMoveEvent(event);
  m_viewport->panBy(event->position() - *m_dragFrom);
  // Moved on with each event, so that each pan is the step since the last one and not the whole
  // drag again.
  m_dragFrom = event->position();
}

void ComparisonSurface::mouseReleaseEvent(QMouseEvent* event) {
  m_dragFrom.reset();
  setCursor(Qt::OpenHandCursor);
  QWidget::mouseReleaseEvent(event);
}

void ComparisonSurface::wheelEvent(QWheelEvent* event) {
  // An ordinary wheel notch reports 120. Two notches zoom by 1.15 squared, about 1.32, and the
  // fractional steps of finer devices multiply up to the same factor. A purely horizontal turn is
  // left to the base class.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return QWidget::wheelEvent(event);
  m_viewport->zoomBy(std::pow(1.15, steps), event->position() - QRectF(rect()).center());
  event->accept();
}

// The clip hides parts of the picture without changing its layout, which follows the whole area;
// this keeps two layered pictures aligned. Painter state is saved and restored because a layered
// pane calls this twice on one painter. While an image is loading, only the backdrop and the chip
// appear.
void ComparisonSurface::paintPicture(QPainter& painter, const QRect& area, const ComparisonImage& image,
                                     const QString& label, double opacity, std::optional<QRect> clip,
                                     bool chipAtRight) const {
  painter.save();
  painter.setClipRect(clip.value_or(area));
  painter.setOpacity(opacity);
  painter.fillRect(area, QColor(0, 0, 0, 90));
  if (image.state() == ComparisonImage::State::ready) {
    // Zoom applies to the fitted size, not the file's: a 2000 by 1000 picture in a 500 by 500 area
    // fits as 500 by 250 and is drawn 1000 by 500 at scale 2. Pictures of the same shape but
    // different resolution thus match at every zoom.
    const QSizeF fitted = QSizeF(image.image().size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
    const QSizeF shown = fitted * m_viewport->scale();
    const QPointF centre = QRectF(area).center() + m_viewport->offset();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown), image.image());
  } else if (image.state() == ComparisonImage::State::broken) {
    const qreal ratio = paintPixelRatio(painter);
    const QPixmap icon =
        ZelkIcons::pixmap(kBrokenImageIcon, kBrokenIcon, ZelkThemeContext::palette().textMuted, ratio);
    const QRect at(QPoint(0, 0), QSize(kBrokenIcon, kBrokenIcon));
    painter.drawPixmap(at.translated(area.center() - at.center()), icon);
  }
  // The label stays fully opaque even when its picture is faded out.
  painter.setOpacity(1.0);
  paintChip(painter, area, label, font(), chipAtRight);
  painter.restore();
}

ImagePane::ImagePane(QString label, ComparisonImage* image, ComparisonViewport* viewport, QWidget* parent)
    : ComparisonSurface(viewport, parent), m_label(std::move(label)), m_image(image) {
  // Uses the member, since the parameter has already been moved from.
  setObjectName(QStringLiteral("comparison-pane-") + m_label.toLower());
  setAccessibleName(m_label);
  connect(image, &ComparisonImage::changed, this, qOverload<>(&QWidget::update));
}

bool ImagePane::isBroken() const { return m_image->state() == ComparisonImage::State::broken; }

void ImagePane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPicture(painter, rect(), *m_image, m_label);
}

ComparisonPane::ComparisonPane(ComparisonImage* reference, ComparisonImage* generated, ComparisonViewport* viewport,
                               QWidget* parent)
    : ComparisonSurface(viewport, parent), m_reference(reference), m_generated(generated) {
  setObjectName(QStringLiteral("comparison-layered-pane"));
  connect(reference, &ComparisonImage::changed, this, qOverload<>(&QWidget::update));
  connect(generated, &ComparisonImage::changed, this, qOverload<>(&QWidget::update));
}

void ComparisonPane::setMode(ImageComparisonMode mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  update();
}

void ComparisonPane::setOverlay(double value) {
  // Clamped before the comparison, so 1.4 on a pane already at 1.0 causes no repaint.
  value = std::clamp(value, 0.0, 1.0);
  if (value == m_overlay) return;
  m_overlay = value;
  update();
}

void ComparisonPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Each chip stands on the side where its picture shows.
  const bool swipe = m_mode == ImageComparisonMode::swipe;
  // The reference goes first at full opacity, because the generated picture is laid over it.
  paintPicture(painter, rect(), *m_reference, QStringLiteral("REFERENCE"), 1.0, std::nullopt, swipe);
  if (swipe) {
    // Only the left half is covered, 400 pixels of a pane 801 wide; the reference stays visible in
    // the rest.
    paintPicture(painter, rect(), *m_generated, QStringLiteral("GENERATED"), 1.0, QRect(0, 0, width() / 2, height()));
  } else {
    paintPicture(painter, rect(), *m_generated, QStringLiteral("GENERATED"), m_overlay, std::nullopt, true);
  }
}

}  // namespace zelk
