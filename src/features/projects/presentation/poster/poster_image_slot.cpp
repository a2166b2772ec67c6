/*
 * Paints one image place from a picture that is read once, in the constructor, and kept as a
 * pixmap. paintEvent() chooses by that pixmap alone: a picture is scaled into the rounded area, a
 * null one gives the dashed look with icon and label. A left click goes to the pick callback, and
 * nothing here changes the picture afterwards, so a new image needs a new widget.
 */
#include "features/projects/presentation/poster/poster_image_slot.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zelk {

namespace {

constexpr int kRadius = 8;
constexpr int kAddIconSize = 26;

}  // namespace

PosterImageSlot::PosterImageSlot(const QString& id, const QString& label, std::optional<QString> imagePath,
                                 std::function<void()> onPick, std::function<void()> onClear, Fit fit,
                                 QWidget* parent)
    : QWidget(parent),
      m_label(label),
      m_path(std::move(imagePath)),
      m_onPick(std::move(onPick)),
      m_onClear(std::move(onClear)),
      m_fit(fit) {
  setObjectName(id);
  setToolTip(label);
  if (m_path) {
    QImageReader reader(*m_path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A file that cannot be read leaves m_image null, so the empty slot is drawn although
    // imagePath() still gives the path.
    if (!image.isNull()) m_image = QPixmap::fromImage(image);
  }
  if (m_onPick) setCursor(Qt::PointingHandCursor);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void PosterImageSlot::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath clip;
  clip.addRoundedRect(area, kRadius, kRadius);
  if (!m_image.isNull()) {
    painter.setClipPath(clip);
    // A 400x200 picture in a 100x100 area becomes 200x100 with cover, losing 50 at each side to
    // the clip, and 100x50 with contain, where the fill shows as bands of 25 above and below.
    const Qt::AspectRatioMode mode = m_fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    const QSizeF scaled = QSizeF(m_image.size()).scaled(area.size(), mode);
    painter.fillRect(area, palette.surfaceAlt);
    painter.drawPixmap(QRectF(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                              scaled.width(), scaled.height()),
                       m_image, QRectF(m_image.rect()));
    return;
  }
  painter.fillPath(clip, palette.surfaceAlt);
  QPen dashed(palette.borderStrong, 1.2, Qt::DashLine);
  painter.setPen(dashed);
  painter.drawPath(clip);
  const QPixmap add = ZelkIcons::pixmap(QStringLiteral("image_outlined"), kAddIconSize, palette.textMuted,
                                        paintPixelRatio(painter));
  const QFont font = ZelkTheme::uiFont(13);
  const int textHeight = QFontMetrics(font).height();
  // Icon, a gap of 8 and one text line are centred as one block: with a text height of 16 that is
  // 50, so it starts 25 above the centre.
  const double top = area.center().y() - (kAddIconSize + 8 + textHeight) / 2.0;
  painter.drawPixmap(QPointF(area.center().x() - kAddIconSize / 2.0, top), add);
  painter.setFont(font);
  painter.setPen(palette.textMuted);
  painter.drawText(QRectF(area.left() + 8, top + kAddIconSize + 8, area.width() - 16, textHeight),
                   Qt::AlignHCenter | Qt::AlignTop, m_label);
}

void PosterImageSlot::mouseReleaseEvent(QMouseEvent* event) {
  // The base call still uses this widget after the callback, so m_onPick must not delete it
  // directly.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPick) m_onPick();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelk
