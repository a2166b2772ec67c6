/*
 * Fetches a cover picture for the current size and paints it. Showing or resizing the view leads
 * to request(), which works out a box, takes a cached picture at once or starts fetchInto(), and
 * ends in receive() if the view still exists. That keeps the picture or marks the failure, then
 * asks for a repaint. Painting scales whatever picture is held, so it does not wait for a decode.
 */
#include "features/projects/presentation/project_cover_view.h"

#include "core/async/launch.h"
#include "core/domain/project_model.h"
#include "core/domain/project_thumbnail.h"
#include "core/images/cover_image_cache.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace zelk {

namespace {

// The file name is taken by value because the coroutine can outlive the caller's frame, and the
// view through a QPointer because it may be deleted during the load. receive() is private, so
// request() passes it in as a member pointer.
QCoro::Task<void> fetchInto(QPointer<ProjectCoverView> view, QString file, QSize box,
                            void (ProjectCoverView::*receive)(const QImage&)) {
  const QImage image = co_await CoverImageCache::instance().load(file, box, 0, ImageFit::cover, view.data());
  if (view) ((*view).*receive)(image);
}

}  // namespace

ProjectCoverView::ProjectCoverView(const ProjectModel& project, QWidget* parent)
    : QWidget(parent), m_file(projectThumbnailFile(&project)) {
  setObjectName(QStringLiteral("project-card-cover-") + project.id());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void ProjectCoverView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A hidden view asks for nothing here; showEvent() asks when it appears, with the size it then
  // has.
  if (isVisible()) request();
}

void ProjectCoverView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  request();
}

void ProjectCoverView::request() {
  if (!m_file || m_failed || width() <= 0 || height() <= 0) return;
  const QSize box = CoverImageCache::boxFor(size(), devicePixelRatioF());
  // m_requested starts as an invalid size, so the first box differs from it. After that, shows and
  // resizes that give the same box start no second load.
  if (box == m_requested) return;
  m_requested = box;
  if (const std::optional<QImage> cached = CoverImageCache::instance().cached(*m_file, box)) {
    receive(*cached);
    return;
  }
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, drawn as such.
  async::launch(fetchInto(this, *m_file, box, &ProjectCoverView::receive));
}

void ProjectCoverView::receive(const QImage& image) {
  if (image.isNull()) {
    // One failure is final: request() returns early from then on, so an unreadable file is not
    // tried again at each resize. A picture already held stays.
    m_failed = true;
  } else if (m_image.isNull() || image.width() >= m_image.width()) {
    // A smaller image that arrives late does not replace a larger one.
    m_image = image;
  }
  update();
}

void ProjectCoverView::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Rounded at the top only: the bottom joins the text below.
  const QRectF area = rect();
  QPainterPath clip;
  // The shape is 12 taller than the view: at a height of 160 its lower corners curve between 160
  // and 172, and the intersection with the plain box cuts them off.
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
  // A 400x400 picture in a 300x160 view becomes 300x300 and starts at -70, so 70 is cropped at the
  // top and at the bottom.
  const QSizeF scaled = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled.width(),
                      scaled.height());
  painter.drawImage(target, m_image, QRectF(m_image.rect()));
}

}  // namespace zelk
