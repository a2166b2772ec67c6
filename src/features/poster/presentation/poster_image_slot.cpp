/*
 * Draws one picture place as child widgets over a painted background, and turns clicks on it into
 * calls to the owner's pick action. Everything follows from the path: a different one retires the
 * picture view and clear button, builds what the new path needs and repaints. Painting asks the
 * view whether it shows a picture and otherwise draws the placeholder, which therefore covers
 * loading as well as an empty path. Neither the pick nor the remove action changes the path here,
 * so the slot shows something else only after setImagePath is called.
 */
#include "features/poster/presentation/poster_image_slot.h"

#include "core/images/cover_image_view.h"
#include "design_system/zelk_icons.h"
#include "features/poster/presentation/poster_style.h"
#include "shared/widgets/retire_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace zelk {

namespace {

constexpr double kRadius = 3;
constexpr int kClearSize = 20;

// The placeholder: an icon and the label under it, in a faint frame. In a
// small box the icon shrinks (never grows) while the label keeps its size,
// cut with "…" where the box is narrow; a box too low for the label shows
// the icon alone.
void paintEmptySlot(QPainter& painter, const QRectF& box, const QString& label, bool canPick) {
  const poster::TextStyle style = poster::smallStyle().withColor(poster::kHintText);
  const QFont font = style.font();
  const QFontMetricsF metrics(font);
  constexpr double kIconSize = 26;
  constexpr double kPadding = 8;
  const double labelBand = metrics.height() + 4;
  // With text 14 high the band is 18, so the label needs a box 36 high; the icon gets the height
  // left over and reaches its full 26 at 60, if the width allows.
  const bool withLabel = box.height() - 4 >= kPadding + 6 + labelBand;
  // The frame's side padding gives way before the label is cut.
  const double room = std::max(0.0, box.width() - 6);
  const QString shown = withLabel ? metrics.elidedText(label, Qt::ElideRight, room) : QString();
  // In a box 100 wide the room is 94: a text 84 wide gets 5 on each side, a short one stops at 8,
  // and one filling all 94 still keeps 1.
  const double padding = std::clamp((room - metrics.horizontalAdvance(shown)) / 2, 1.0, kPadding);
  const double labelHeight = withLabel ? labelBand : 0;
  const double iconSize = std::min({kIconSize, box.width() - 4 - 2 * kPadding, box.height() - 4 - 12 - labelHeight});
  const bool withIcon = iconSize >= 8;
  if (!withIcon && !withLabel) return;
  const double contentWidth = std::max(withIcon ? iconSize : 0.0, metrics.horizontalAdvance(shown)) + 2 * padding;
  const double contentHeight = (withIcon ? iconSize : 0.0) + labelHeight + 12;
  QColor frame(0x7A, 0x5C, 0xFF);
  frame.setAlphaF(0.35);
  // The origin moves to the box's centre, so the content is laid out around zero. The matching
  // restore matters to paintEvent, whose hover fill needs the widget's own coordinates and no pen.
  painter.save();
  painter.translate(box.center());
  const QRectF content(-contentWidth / 2, -contentHeight / 2, contentWidth, contentHeight);
  painter.setPen(QPen(frame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(content, 3, 3);
  double y = content.top() + 6;
  if (withIcon) {
    const QPixmap icon = ZelkIcons::pixmap(canPick ? QStringLiteral("poster_add_photo") : QStringLiteral("poster_image"),
                                           static_cast<int>(kIconSize * 2), poster::kHint);
    painter.drawPixmap(QRectF(-iconSize / 2, y, iconSize, iconSize), icon, QRectF(icon.rect()));
    y += iconSize;
  }
  if (withLabel) {
    painter.setFont(font);
    painter.setPen(style.color);
    // The point given is the text's baseline, hence the ascent; the 4 is the gap already counted
    // in labelBand.
    painter.drawText(QPointF(-metrics.horizontalAdvance(shown) / 2, y + 4 + metrics.ascent()), shown);
  }
  painter.restore();
}

}  // namespace

PosterImageSlot::PosterImageSlot(QString slotId, QString label, std::optional<QString> imagePath,
                                 std::function<void()> pick, std::function<void()> remove, QWidget* parent)
    : QWidget(parent),
      m_id(std::move(slotId)),
      m_label(std::move(label)),
      m_path(std::move(imagePath)),
      m_pick(std::move(pick)),
      m_remove(std::move(remove)) {
  // The arguments have been moved from by now, so only the members may be read. rebuild comes last
  // because it needs the path, the label and both actions.
  setObjectName(QStringLiteral("poster-slot-") + m_id);
  setAccessibleName(m_label);
  setMouseTracking(true);
  if (m_pick) setCursor(Qt::PointingHandCursor);
  rebuild();
}

void PosterImageSlot::setImagePath(std::optional<QString> path) {
  if (path == m_path) return;
  m_path = std::move(path);
  rebuild();
}

bool PosterImageSlot::showsImage() const { return m_view != nullptr && m_view->showsImage(); }

bool PosterImageSlot::isLoading() const { return m_view != nullptr && (!m_loaded || m_view->isDrawing()); }

void PosterImageSlot::rebuild() {
  // A remove action may call setImagePath and so arrive here while the clear button is still
  // delivering its click; deleting the button outright would destroy the sender mid-signal. The
  // pointers are cleared because resizeEvent and showsImage test them for null.
  retireWidget(m_view);
  m_view = nullptr;
  retireWidget(m_clear);
  m_clear = nullptr;
  m_loaded = false;
  if (m_path && !m_path->isEmpty()) {
    // A poster draws many pictures at once, scaled with the sheet: each keeps
    // its own as drawn.
    m_view = new CoverImageView(*m_path, CoverImageView::Look{.radius = static_cast<int>(kRadius), .keepsDrawn = true},
                                this);
    m_view->setGeometry(rect());
    connect(m_view, &CoverImageView::loaded, this, [this] {
      m_loaded = true;
      update();
    });
    // Qt does not show a child added to an already visible parent by itself. Lowering keeps the
    // picture beneath the clear button.
    m_view->show();
    m_view->lower();
    if (m_remove) {
      m_clear = new QToolButton(this);
      m_clear->setObjectName(QStringLiteral("poster-slot-clear-") + m_id);
      m_clear->setToolTip(QStringLiteral("Remove image"));
      m_clear->setAccessibleName(QStringLiteral("Remove image"));
      m_clear->setFixedSize(kClearSize, kClearSize);
      m_clear->setIconSize(QSize(13, 13));
      m_clear->setIcon(ZelkIcons::icon(QStringLiteral("poster_close"), poster::kText, 26));
      m_clear->setCursor(Qt::PointingHandCursor);
      m_clear->setStyleSheet(QStringLiteral("QToolButton { background: rgba(7, 7, 15, 170); border: none; "
                                            "border-radius: 3px; padding: 0px; }"));
      connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_remove) m_remove();
      });
      // Placed for the current width, since no resize need follow a rebuild; resizeEvent repeats
      // the same sum. In a slot 100 wide the button starts at 78.
      m_clear->move(width() - kClearSize - 2, 2);
      m_clear->show();
    }
  }
  const QString prefix = !m_pick ? QString() : m_path ? QStringLiteral("Replace image: ") : QStringLiteral("Add image: ");
  setToolTip(prefix + m_label);
  update();
}

void PosterImageSlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_view != nullptr) m_view->setGeometry(rect());
  if (m_clear != nullptr) m_clear->move(width() - kClearSize - 2, 2);
}

void PosterImageSlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(poster::kCellFill);
  painter.drawRoundedRect(box, kRadius, kRadius);
  if (!showsImage()) paintEmptySlot(painter, box, m_label, static_cast<bool>(m_pick));
  if (m_hovered && m_pick) {
    painter.setBrush(poster::kHover);
    painter.drawRoundedRect(box, kRadius, kRadius);
  }
}

void PosterImageSlot::mousePressEvent(QMouseEvent* event) {
  // Accepted, so that the release comes here too, also through a graphics
  // proxy.
  event->accept();
}

void PosterImageSlot::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Releasing outside the box cancels the click. The action runs last, with no member used after
  // it, so it may replace the image straight away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_pick) m_pick();
}

void PosterImageSlot::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  m_hovered = true;
  update();
}

void PosterImageSlot::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_hovered = false;
  update();
}

}  // namespace zelk
