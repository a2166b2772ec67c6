/*
 * Shows one portrait file in a dialog that can be zoomed and dragged. The constructor lays out the
 * close button and a status text, then starts the load coroutine, which leaves its result in
 * m_image and repaints. From then on the wheel handler changes m_zoom, the drag handlers change
 * m_offset, and paintEvent works out the picture's place from these two and the current size.
 */
#include "features/character/presentation/character_portrait_viewer.h"

#include "core/async/launch.h"
#include "core/images/cover_image_cache.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace zelk {

CharacterPortraitViewer::CharacterPortraitViewer(QString file, QWidget* window) : QDialog(window) {
  setObjectName(QStringLiteral("portrait-viewer"));
  setWindowTitle(QStringLiteral("Portrait"));
  // A window 1000 wide and 800 high gives a dialog of 850 by 720. Without a window the default
  // size stays.
  if (window != nullptr) resize(qRound(window->width() * 0.85), qRound(window->height() * 0.9));
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("portrait-viewer-close"));
  close->setToolTip(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setAutoRaise(true);
  close->setIcon(ZelkIcons::icon(QStringLiteral("workspace_close"), ZelkThemeContext::palette().textPrimary, 20));
  close->setGeometry(width() - 40, 8, 32, 32);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  // Said in place of an empty canvas until the picture is decoded.
  m_status = new QLabel(QStringLiteral("Loading portrait…"), this);
  m_status->setObjectName(QStringLiteral("portrait-viewer-status"));
  m_status->setAlignment(Qt::AlignCenter);
  setTextRole(m_status, ZelkTextRole::bodyMedium);
  m_status->setGeometry(rect());
  // The label covers the whole dialog, so presses and drags have to pass through it, and the close
  // button is raised above it below.
  m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
  close->raise();
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, said as such.
  async::launch(load(this, std::move(file), CoverImageCache::boxFor(size(), devicePixelRatioF())));
}

QCoro::Task<void> CharacterPortraitViewer::load(QPointer<CharacterPortraitViewer> self, QString file, QSize box) {
  // Decoded at the viewer's own size: enough for a sharp picture at six times
  // is not needed, as zooming shows the decoded pixels larger.
  const QImage image = co_await CoverImageCache::instance().load(file, box, 0, ImageFit::cover, self.data());
  // The dialog may have been closed and deleted during the wait, so self is tested before a member
  // is touched.
  if (!self) co_return;
  self->m_image = image;
  // The text is replaced on success too, but shows only for a null image.
  self->m_status->setText(QStringLiteral("The portrait could not be read."));
  self->m_status->setVisible(image.isNull());
  self->update();
}

void CharacterPortraitViewer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_status->setGeometry(rect());
  if (auto* close = findChild<QToolButton*>(QStringLiteral("portrait-viewer-close"))) {
    close->setGeometry(width() - 40, 8, 32, 32);
  }
}

void CharacterPortraitViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ZelkThemeContext::palette().canvas);
  if (m_image.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF image = m_image.size();
  // The smaller ratio keeps the whole picture in view: 1000 by 2000 in a dialog of 800 by 900
  // gives 0.45, drawn as 450 by 900 at zoom 1.
  const double fit = std::min(width() / image.width(), height() / image.height()) * m_zoom;
  const QSizeF drawn = image * fit;
  const QPointF origin((width() - drawn.width()) / 2 + m_offset.x(), (height() - drawn.height()) / 2 + m_offset.y());
  painter.drawImage(QRectF(origin, drawn), m_image);
}

void CharacterPortraitViewer::wheelEvent(QWheelEvent* event) {
  const double step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
  // The steps are reciprocal, so one out undoes one in. Eight steps in reach about 5.96 and the
  // ninth stops at 6.
  m_zoom = std::clamp(m_zoom * step, 1.0, 6.0);
  // The clamp returns exactly 1.0 at its lower bound, so zooming fully out centres the picture
  // again.
  if (m_zoom == 1.0) m_offset = {};
  update();
}

void CharacterPortraitViewer::mousePressEvent(QMouseEvent* event) { m_lastDrag = event->position().toPoint(); }

void CharacterPortraitViewer::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint now = event->position().toPoint();
  // Adds the distance since the last event, not since the press, which is why m_lastDrag moves
  // along.
  m_offset += now - m_lastDrag;
  m_lastDrag = now;
  update();
}

}  // namespace zelk
