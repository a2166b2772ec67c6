#include "features/projects/presentation/project_cover_view.h"

#include "core/domain/project_model.h"
#include "core/domain/project_thumbnail.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace zelk {

ProjectCoverView::ProjectCoverView(const ProjectModel& project, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("project-card-cover-") + project.id());
  if (const std::optional<QString> file = projectThumbnailFile(&project)) {
    QImageReader reader(*file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull()) m_image = QPixmap::fromImage(image);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void ProjectCoverView::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Rounded at the top only: the bottom joins the text below.
  const QRectF area = rect();
  QPainterPath clip;
  clip.addRoundedRect(area.adjusted(0, 0, 0, kRadius), kRadius, kRadius);
  painter.setClipPath(clip.intersected([&] {
    QPainterPath box;
    box.addRect(area);
    return box;
  }()));
  if (m_image.isNull()) {
    painter.fillRect(area, palette.surfaceAlt);
    const QPixmap icon = ZelkIcons::pixmap(QStringLiteral("auto_awesome_mosaic"), kFallbackIconSize,
                                           palette.textMuted, paintPixelRatio(painter));
    painter.drawPixmap(QPointF((width() - kFallbackIconSize) / 2.0, (height() - kFallbackIconSize) / 2.0), icon);
    return;
  }
  const QSizeF scaled = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled.width(),
                      scaled.height());
  painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
}

}  // namespace zelk
