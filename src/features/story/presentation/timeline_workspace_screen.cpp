/*
 * Shows clips in lanes by track type under a ruler of seconds, and lets the user zoom, seek,
 * select and drag them or switch to a preview page. The screen owns the clips, selection and
 * playhead, while the track area paints from a pointer to the screen's clip vector and must be
 * handed it again after a change. Mouse input travels from the area through callbacks to the
 * screen. A dropped clip moves on screen at once, then the caller's move runs as a coroutine, and
 * a failure puts the clip back and raises a notice. Model values are in seconds and become pixels
 * through the current scale.
 */
#include "features/story/presentation/timeline_workspace_screen.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "database/project/enums/timeline_enums.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/story/application/create_timeline_service.h"
#include "shared/widgets/themed_label.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelk {

namespace {

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

// The button is returned without a parent, for the caller's layout to adopt. It is also the
// context of both connections, so its theme updates end when it is destroyed.
QToolButton* iconButton(const QString& icon, const QString& tooltip, const QString& name,
                        std::function<void()> onPressed) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  const auto paintIcon = [button, icon] {
    button->setIcon(ZelkIcons::icon(icon, ZelkThemeContext::palette().textPrimary, 20));
  };
  paintIcon();
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, paintIcon);
  // The handler is moved into the connection and called without a test, so callers must pass a
  // function that is not empty.
  QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
  return button;
}

// A line icon in a label, recoloured with the theme.
QLabel* iconLabel(const QString& icon, int size) {
  auto* label = new QLabel;
  const auto paintIcon = [label, icon, size] {
    // The pixmap is drawn at the label's own pixel ratio, so it stays sharp on dense screens.
    label->setPixmap(ZelkIcons::pixmap(icon, size, ZelkThemeContext::palette().accentBright, label->devicePixelRatioF()));
  };
  paintIcon();
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, label, paintIcon);
  return label;
}

}  // namespace

// ---- Ruler ----

TimelineRulerPainter::TimelineRulerPainter(double durationSeconds, double pixelsPerSecond, QColor tickColor,
                                           QColor labelColor)
    : m_durationSeconds(durationSeconds),
      m_pixelsPerSecond(pixelsPerSecond),
      m_tickColor(std::move(tickColor)),
      m_labelColor(std::move(labelColor)) {}

// Gives one tick for each whole second whose position lies between the two edges. For 4.5 seconds
// at 50 pixels per second, the span 60 to 210 starts at ceil(1.2) = 2 and yields ticks at 100, 150
// and 200, labelled 2, 3 and 4.
std::vector<TimelineRulerPainter::Tick> TimelineRulerPainter::ticks(double fromX, double toX) const {
  std::vector<Tick> out;
  // Written as negated comparisons so that a value that is not a number is turned away too. A
  // duration of 0 passes and gives the single tick 0.
  if (!(m_durationSeconds >= 0) || !(m_pixelsPerSecond > 0)) return out;
  const double last = std::floor(m_durationSeconds);
  const double first = std::max(0.0, std::ceil(fromX / m_pixelsPerSecond));
  for (double second = first; second <= last; second += 1) {
    const double x = second * m_pixelsPerSecond;
    // Positions rise with the seconds, so the first tick past the right edge ends the search. A
    // long timeline then costs no more than its visible part.
    if (x > toX) break;
    out.push_back({x, QString::number(static_cast<qint64>(second))});
  }
  return out;
}

// An infinite right edge never stops the loop, so the duration alone limits the result.
std::vector<TimelineRulerPainter::Tick> TimelineRulerPainter::ticks() const {
  return ticks(0, std::numeric_limits<double>::infinity());
}

// Expects a painter whose x origin is second 0, with the exposed rectangle in those same
// coordinates; paintRegion shifts the painter by the label column before calling it.
void TimelineRulerPainter::paint(QPainter& painter, const QRectF& exposed) const {
  painter.save();
  QFont font = ZelkTheme::uiFont(11);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // A label starts right of its tick, so one left of the exposed part may
  // still reach into it.
  for (const Tick& tick : ticks(exposed.left() - 40, exposed.right())) {
    // A pen of width 0 draws a line one device pixel wide whatever the painter's scaling.
    painter.setPen(QPen(m_tickColor, 0));
    painter.drawLine(QPointF(tick.x, 15), QPointF(tick.x, 30));
    painter.setPen(m_labelColor);
    // Text is drawn from its baseline, so using the ascent as y puts the top of the label at 0.
    painter.drawText(QPointF(tick.x + 2, metrics.ascent()), tick.label);
  }
  painter.restore();
}

// Compares the two values that decide where ticks fall. setScale relies on this to skip the scroll
// bar work when neither has changed.
bool TimelineRulerPainter::shouldRepaint(const TimelineRulerPainter& previous) const {
  return previous.m_durationSeconds != m_durationSeconds || previous.m_pixelsPerSecond != m_pixelsPerSecond;
}

// ---- Track area ----

TimelineTrackArea::TimelineTrackArea(double durationSeconds, Callbacks callbacks, QWidget* parent)
    : QAbstractScrollArea(parent), m_durationSeconds(std::max(0.0, durationSeconds)), m_callbacks(std::move(callbacks)) {
  setObjectName(QStringLiteral("timeline-track-area"));
  setFrameShape(QFrame::NoFrame);
  // Taking focus on a click lets the area receive the Escape key that cancels a drag.
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the viewport before painting, so paintRegion has to cover the whole
  // rectangle it is given. It does so with its first fill.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(40);
  verticalScrollBar()->setSingleStep(kRowHeight / 2);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { viewport()->update(); });
  // There is no ruler yet, so this first call counts as a change and sets up the ruler and the
  // scroll ranges. The scale member must already be above 0, since setScale divides by it.
  setScale(m_pixelsPerSecond);
}

// The enum's numeric value is the row number. paintRegion looks up the label of a row in
// kTimelineTrackTypes by that same number, so the list and the enum must keep one order. A type
// without a row is neither drawn nor hit.
std::optional<int> TimelineTrackArea::rowOf(const QString& trackType) {
  const std::optional<TimelineTrackType> type = tryParseTimelineTrackType(trackType);
  // Exact value names only: the parser is the stored-text reader.
  if (!type || toText(*type) != trackType) return std::nullopt;
  return static_cast<int>(*type);
}

// A fraction of a pixel is rounded up before the extra width is added: 10.25 seconds at 50 pixels
// per second is 512.5, which becomes 513.
int TimelineTrackArea::contentWidth() const {
  return static_cast<int>(std::ceil(m_durationSeconds * m_pixelsPerSecond)) + kExtraWidth;
}

int TimelineTrackArea::contentHeight() const {
  return kRulerHeight + static_cast<int>(kTimelineTrackTypes.size()) * kRowHeight;
}

// Zooms about the left edge of the view. Scrolled 200 pixels at 50 per second, the view starts at
// second 4, and at 100 per second it is scrolled to 400 to start there again.
void TimelineTrackArea::setScale(double pixelsPerSecond) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  TimelineRulerPainter ruler(m_durationSeconds, pixelsPerSecond, palette.textMuted, palette.textSecondary);
  // Keep the time at the left edge of the lanes in view across a zoom.
  const double leftSeconds = std::max(0, horizontalScrollBar()->value()) / m_pixelsPerSecond;
  // The old ruler is compared before it is replaced, and an area without one counts as changed.
  const bool changed = !m_ruler || ruler.shouldRepaint(*m_ruler);
  m_ruler = std::move(ruler);
  // The left edge in seconds was worked out with the old scale, so the new one may be stored only
  // after that.
  m_pixelsPerSecond = pixelsPerSecond;
  if (!changed) return;
  // The ranges must grow first. Setting the scroll position against the old range would cut it off
  // at the old maximum.
  updateScrollBars();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(leftSeconds * m_pixelsPerSecond)));
  viewport()->update();
}

// The pointer is kept, not the clips, so the vector must outlive its use here, and its owner calls
// this again after a change to have it repainted. Null is accepted and means no clips.
void TimelineTrackArea::setClips(const std::vector<TimelineClipModel>* clips, const std::optional<QString>& selectedId) {
  m_clips = clips;
  m_selectedId = selectedId;
  viewport()->update();
}

QPoint TimelineTrackArea::offset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

// The range ends where the last page meets the end of the content: 900 pixels of content in a view
// of 600 scroll from 0 to 300. A view larger than the content gets a range of 0.
void TimelineTrackArea::updateScrollBars() {
  const QSize view = viewport()->size();
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - view.width()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setRange(0, std::max(0, contentHeight() - view.height()));
}

void TimelineTrackArea::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

// The distances are not needed, because painting reads the scroll position afresh.
void TimelineTrackArea::scrollContentsBy(int, int) { viewport()->update(); }

// Works in content coordinates, before scrolling. At 50 pixels per second, a clip starting at 2
// and lasting 3 seconds begins 100 pixels right of the label column and is 150 wide. Painting and
// hit testing share this, so a clip is hit where it is drawn. A negative duration gives a width of
// 0.
QRectF TimelineTrackArea::clipContentRect(const TimelineClipModel& clip, int row) const {
  return QRectF(kLabelWidth + clip.startSeconds * m_pixelsPerSecond,
                kRulerHeight + row * kRowHeight + (kRowHeight - kClipHeight) / 2.0,
                std::max(0.0, clip.durationSeconds * m_pixelsPerSecond), kClipHeight);
}

// The answer is in viewport coordinates, with scrolling taken off. It is an empty rectangle when
// there are no clips, the id is unknown or the clip's type has no row.
QRect TimelineTrackArea::clipRect(const QString& clipId) const {
  if (m_clips == nullptr) return {};
  for (const TimelineClipModel& clip : *m_clips) {
    if (clip.id != clipId) continue;
    const std::optional<int> row = rowOf(clip.trackType);
    if (!row) return {};
    return clipContentRect(clip, *row).toAlignedRect().translated(-offset());
  }
  return {};
}

const TimelineClipModel* TimelineTrackArea::clipAt(const QPointF& point) const {
  // Points on the ruler are refused before the row is worked out. The cast rounds towards 0, so a
  // point just above the lanes would otherwise count as row 0.
  if (m_clips == nullptr || point.y() < kRulerHeight) return nullptr;
  const int row = static_cast<int>((point.y() - kRulerHeight) / kRowHeight);
  const TimelineClipModel* hit = nullptr;
  // The last drawn is on top.
  for (const TimelineClipModel& clip : *m_clips) {
    // The scan goes on after a hit, so that of overlapping clips the later one wins. A clip
    // without a row equals no row number and is passed over.
    if (rowOf(clip.trackType) == row && clipContentRect(clip, row).contains(point)) hit = &clip;
  }
  return hit;
}

void TimelineTrackArea::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  paintRegion(painter, event->rect());
}

// Paints one viewport rectangle from back to front: canvas, ruler, lanes and labels, then clips.
// After the canvas fill it works in content coordinates, with the painter moved back by the scroll
// offset.
void TimelineTrackArea::paintRegion(QPainter& painter, const QRect& rect) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const QPoint shift = offset();
  painter.fillRect(rect, palette.canvas);
  painter.save();
  painter.translate(-shift);
  // Brings the rectangle into content coordinates: with the view scrolled 300 pixels right, its
  // left edge at 0 becomes 300.
  const QRectF exposed = QRectF(rect).translated(shift);
  const double lanesWidth = m_durationSeconds * m_pixelsPerSecond;
  const int rows = static_cast<int>(kTimelineTrackTypes.size());

  // Ruler.
  if (exposed.top() < kRulerHeight) {
    painter.fillRect(QRectF(exposed.left(), 0, exposed.width(), kRulerHeight), palette.surface);
    if (m_ruler && exposed.right() >= kLabelWidth) {
      painter.save();
      painter.translate(kLabelWidth, 0);
      // The ruler also draws ticks from a little left of the exposed part, so the clip keeps their
      // lines and labels from spilling out of it.
      painter.setClipRect(QRectF(exposed.left() - kLabelWidth, 0, exposed.width(), kRulerHeight));
      m_ruler->paint(painter, QRectF(exposed.left() - kLabelWidth, 0, exposed.width(), kRulerHeight));
      painter.restore();
    }
    painter.fillRect(QRectF(exposed.left(), kRulerHeight - 1, exposed.width(), 1), palette.divider);
  }

  // Rows: the label column, the lane and its clips.
  const int firstRow = std::max(0, static_cast<int>((exposed.top() - kRulerHeight) / kRowHeight));
  // The range is limited to existing rows, so the lookup of the track type below stays within the
  // list.
  const int lastRow = std::min(rows - 1, static_cast<int>((exposed.bottom() - kRulerHeight) / kRowHeight));
  QFont labelFont = ZelkTheme::uiFont(12);
  labelFont.setWeight(QFont::DemiBold);
  QFont clipFont = ZelkTheme::uiFont(11);
  const QFontMetrics clipMetrics(clipFont);
  // The exposed edges as times, so that clips outside the view can be skipped without working out
  // their boxes.
  const double fromSeconds = (exposed.left() - kLabelWidth) / m_pixelsPerSecond;
  const double toSeconds = (exposed.right() - kLabelWidth) / m_pixelsPerSecond;
  // If the exposed part ends inside the ruler, the cast above still rounds to row 0. The extra
  // test in the loop stops that row from being painted.
  for (int row = firstRow; row <= lastRow && exposed.bottom() >= kRulerHeight; ++row) {
    const double top = kRulerHeight + row * kRowHeight;
    const QRectF lane(kLabelWidth, top, lanesWidth, kRowHeight);
    // The lane ends at the duration, so the canvas colour shows beyond the end of the timeline.
    painter.fillRect(lane.intersected(exposed), row % 2 == 0 ? palette.background : palette.surface);
    painter.fillRect(QRectF(exposed.left(), top + kRowHeight - 1, exposed.width(), 1), palette.divider);
    if (exposed.left() < kLabelWidth) {
      const QRectF label(0, top, kLabelWidth, kRowHeight - 1);
      painter.fillRect(label, palette.panel);
      painter.setFont(labelFont);
      painter.setPen(palette.textSecondary);
      painter.drawText(label.adjusted(12, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       CreateTimelineService::trackName(kTimelineTrackTypes[static_cast<std::size_t>(row)]));
    }
  }
  if (m_clips != nullptr && exposed.right() >= kLabelWidth && exposed.bottom() >= kRulerHeight) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(clipFont);
    for (const TimelineClipModel& clip : *m_clips) {
      // A clip that just touches an edge is kept. With 4 to 10 seconds in view, one that starts at
      // 1 and lasts 3 ends exactly at 4 and is still drawn.
      if (clip.startSeconds > toSeconds || clip.startSeconds + clip.durationSeconds < fromSeconds) continue;
      const std::optional<int> row = rowOf(clip.trackType);
      if (!row || *row < firstRow || *row > lastRow) continue;
      const QRectF box = clipContentRect(clip, *row);
      const bool selected = m_selectedId && *m_selectedId == clip.id;
      QPainterPath path;
      // The border is centred on its path, so the half-pixel inset keeps a border one pixel wide
      // inside the clip's box.
      path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
      painter.fillPath(path, selected ? withAlpha(palette.accent, 0.25) : palette.surfaceHigh);
      painter.setPen(QPen(selected ? palette.accent : palette.borderStrong, selected ? 1.5 : 1));
      painter.drawPath(path);
      // Only the visible part of a long clip's label area is laid out.
      const QRectF textBox = box.adjusted(8, 0, -6, 0);
      // The margins take 14 pixels and more than 8 must remain, so clips up to 22 pixels wide show
      // no label.
      if (textBox.width() > 8) {
        painter.setPen(palette.textPrimary);
        // Line breaks and runs of spaces in a label become single spaces, so it fits on one line
        // before it is shortened.
        const QString line = clip.label.simplified();
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         clipMetrics.elidedText(line, Qt::ElideRight, static_cast<int>(textBox.width())));
      }
    }
  }
  painter.restore();
}

// A press on the ruler seeks, while one on a clip selects it and gets a possible drag ready. The
// drag begins in mouseMoveEvent once the pointer has gone far enough.
void TimelineTrackArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF point = event->position() + QPointF(offset());
  if (point.y() < kRulerHeight) {
    // At 50 pixels per second, a press 125 pixels right of the label column asks for second 2.5. A
    // press beyond the end is passed on as it is; the screen limits it.
    if (point.x() >= kLabelWidth && m_callbacks.seek) m_callbacks.seek((point.x() - kLabelWidth) / m_pixelsPerSecond);
    return;
  }
  const TimelineClipModel* clip = clipAt(point);
  if (clip == nullptr) return;
  // The clip is copied because the vector may be replaced by showStoredClips before the button is
  // released. The copy also keeps the start from which the move is reckoned.
  m_pressed = *clip;
  // The position is taken in window coordinates, so scrolling during the drag does not count as
  // pointer movement.
  m_pressX = event->scenePosition().x();
  m_dragging = false;
  if (m_callbacks.select) m_callbacks.select(clip->id);
}

// Small movements below the platform's drag distance leave the press a plain click. Once past it,
// the drag stays on even if the pointer comes back. The clip itself stays where it is until the
// release.
void TimelineTrackArea::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressed || m_dragging) return;
  if (std::abs(event->scenePosition().x() - m_pressX) >= QApplication::startDragDistance()) {
    m_dragging = true;
    viewport()->setCursor(Qt::SizeHorCursor);
  }
}

void TimelineTrackArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) return;
  // The press and drag state are cleared before the callback runs, so a callback that leads back
  // here finds no drag in progress. After Escape there is no pressed clip, and the release ends at
  // the test above.
  const std::optional<TimelineClipModel> clip = std::exchange(m_pressed, std::nullopt);
  const bool dragged = std::exchange(m_dragging, false);
  viewport()->unsetCursor();
  // The whole distance is turned into seconds here, so 75 pixels at 50 per second is 1.5. Limits
  // and snapping are left to the screen's moveClip.
  if (dragged && m_callbacks.move) m_callbacks.move(*clip, (event->scenePosition().x() - m_pressX) / m_pixelsPerSecond);
}

// Escape is taken only while a clip is pressed; otherwise it goes to the base class like other
// keys.
void TimelineTrackArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && m_pressed) {
    cancelDrag();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Drops the drag without calling the move callback. The selection made by the press stays.
void TimelineTrackArea::cancelDrag() {
  m_pressed.reset();
  m_dragging = false;
  viewport()->unsetCursor();
}

// ---- Screen ----

TimelineWorkspaceScreen::TimelineWorkspaceScreen(QString title, double durationSeconds,
                                                 std::vector<TimelineClipModel> clips, MoveClip onMoveClip,
                                                 QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_durationSeconds(durationSeconds),
      m_clips(std::move(clips)),
      m_onMoveClip(std::move(onMoveClip)) {
  setObjectName(QStringLiteral("timeline-workspace"));
  m_modes = new QStackedWidget(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_modes);

  auto* editor = new QWidget;
  editor->setObjectName(QStringLiteral("timeline-editor"));
  auto* column = new QVBoxLayout(editor);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("timeline-header"));
  header->setFixedHeight(52);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 0, 8, 0);
  headerRow->setSpacing(10);
  headerRow->addWidget(iconLabel(ZelkIcons::kTimeline, 20));
  auto* titleLabel = new ThemedLabel(m_title, 15, QFont::Bold, primaryText);
  titleLabel->setObjectName(QStringLiteral("timeline-title"));
  titleLabel->setElided(true);
  headerRow->addWidget(titleLabel, 1);
  m_headerTimes = new ThemedLabel(QString(), 13, QFont::Normal, secondaryText);
  m_headerTimes->setObjectName(QStringLiteral("timeline-header-times"));
  headerRow->addWidget(m_headerTimes);
  headerRow->addWidget(
      iconButton(ZelkIcons::kPlay, QStringLiteral("Play"), QStringLiteral("timeline-play"), [this] { setPreviewMode(true); }));
  column->addWidget(header);

  auto* tools = new QWidget;
  tools->setObjectName(QStringLiteral("timeline-tools"));
  auto* toolRow = new QHBoxLayout(tools);
  toolRow->setContentsMargins(16, 4, 16, 8);
  toolRow->setSpacing(8);
  toolRow->addWidget(new ThemedLabel(QStringLiteral("Zoom"), 13, QFont::DemiBold, secondaryText));
  toolRow->addWidget(iconButton(ZelkIcons::kZoomOut, QStringLiteral("Zoom out"), QStringLiteral("timeline-zoom-out"),
                                [this] { zoomOut(); }));
  m_scaleLabel = new ThemedLabel(QString(), 13, QFont::Normal, primaryText);
  m_scaleLabel->setObjectName(QStringLiteral("timeline-scale"));
  toolRow->addWidget(m_scaleLabel);
  toolRow->addWidget(iconButton(ZelkIcons::kZoomIn, QStringLiteral("Zoom in"), QStringLiteral("timeline-zoom-in"),
                                [this] { zoomIn(); }));
  auto* fit = new QPushButton(QStringLiteral("Fit Scene"));
  fit->setObjectName(QStringLiteral("timeline-fit"));
  fit->setFlat(true);
  connect(fit, &QPushButton::clicked, this, [this] { fitScene(); });
  toolRow->addWidget(fit);
  toolRow->addSpacing(12);
  m_editChoice = new QPushButton(QStringLiteral("Edit"));
  m_previewChoice = new QPushButton(QStringLiteral("Preview"));
  m_editChoice->setObjectName(QStringLiteral("timeline-mode-edit"));
  m_previewChoice->setObjectName(QStringLiteral("timeline-mode-preview"));
  // The group is exclusive, so checking one mode button unchecks the other.
  auto* choice = new QButtonGroup(tools);
  for (QPushButton* button : {m_editChoice, m_previewChoice}) {
    button->setCheckable(true);
    choice->addButton(button);
    toolRow->addWidget(button);
  }
  m_editChoice->setChecked(true);
  // The sheet holds colours as text and is rebuilt on a theme change. The connection's context is
  // the tools widget, which also owns the button group, so the handler does not outlive the group
  // it uses.
  const auto restyleChoice = [choice] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const QString sheet = QStringLiteral("QPushButton:checked { background: %1; color: %2; border-color: %1; }")
                              .arg(palette.accent.name(), onAccentForeground(palette.accent).name());
    for (QAbstractButton* button : choice->buttons()) button->setStyleSheet(sheet);
  };
  restyleChoice();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, tools, restyleChoice);
  // The clicked signal is raised by the user and not by setChecked, so setPreviewMode can check
  // these buttons without calling itself again.
  connect(m_previewChoice, &QPushButton::clicked, this, [this] { setPreviewMode(true); });
  connect(m_editChoice, &QPushButton::clicked, this, [this] { setPreviewMode(false); });
  toolRow->addStretch(1);
  auto* toolScroll = new QScrollArea;
  toolScroll->setObjectName(QStringLiteral("timeline-tool-scroll"));
  toolScroll->setFrameShape(QFrame::NoFrame);
  toolScroll->setWidget(tools);
  toolScroll->setWidgetResizable(true);
  toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Measured once the last control has been added, since a fixed height taken earlier could miss a
  // taller one.
  toolScroll->setFixedHeight(tools->sizeHint().height() + 2);
  column->addWidget(toolScroll);

  // The callbacks are given by position, as seek, select and move, so their order must match the
  // fields of the struct.
  m_area = new TimelineTrackArea(m_durationSeconds,
                                 {[this](double seconds) { seek(seconds); }, [this](const QString& id) { selectClip(id); },
                                  [this](const TimelineClipModel& clip, double delta) { moveClip(clip, delta); }});
  // The area gets the address of the member. Later changes assign to that same vector, so the
  // pointer stays good as long as the screen lives.
  m_area->setClips(&m_clips, m_selectedId);
  column->addWidget(m_area, 1);
  m_modes->addWidget(editor);

  auto* preview = new QWidget;
  preview->setObjectName(QStringLiteral("timeline-preview-panel"));
  auto* previewColumn = new QVBoxLayout(preview);
  previewColumn->setSpacing(14);
  previewColumn->addStretch(1);
  QLabel* movie = iconLabel(ZelkIcons::kMovie, 72);
  previewColumn->addWidget(movie, 0, Qt::AlignHCenter);
  auto* previewTitle = new ThemedLabel(m_title, 22, QFont::Normal, primaryText);
  previewTitle->setObjectName(QStringLiteral("timeline-preview-title"));
  previewTitle->setAlignment(Qt::AlignHCenter);
  previewColumn->addWidget(previewTitle, 0, Qt::AlignHCenter);
  m_previewTimes = new ThemedLabel(QString(), 14, QFont::Normal, secondaryText);
  m_previewTimes->setObjectName(QStringLiteral("timeline-preview-times"));
  previewColumn->addWidget(m_previewTimes, 0, Qt::AlignHCenter);
  auto* back = new ZelkButton(QStringLiteral("Back to Edit"), [this] { setPreviewMode(false); }, ZelkIcons::kEdit);
  back->setObjectName(QStringLiteral("timeline-back-to-edit"));
  previewColumn->addWidget(back, 0, Qt::AlignHCenter);
  previewColumn->addStretch(1);
  m_modes->addWidget(preview);

  // Fills three labels that were created empty, so it must come after the preview page is built.
  refreshTexts();
}

// The limited value goes to both the screen and the area, so the two agree on the scale. Zooming
// doubles or halves it, and a doubling cut short at the maximum is not undone by the next halving.
void TimelineWorkspaceScreen::setScale(double pixelsPerSecond) {
  m_pixelsPerSecond = std::clamp(pixelsPerSecond, kMinimumScale, kMaximumScale);
  m_area->setScale(m_pixelsPerSecond);
  refreshTexts();
}

void TimelineWorkspaceScreen::zoomIn() { setScale(m_pixelsPerSecond * 2); }
void TimelineWorkspaceScreen::zoomOut() { setScale(m_pixelsPerSecond / 2); }
// Returns to the default scale; neither the duration nor the width of the view enters into it.
void TimelineWorkspaceScreen::fitScene() { setScale(kDefaultScale); }

void TimelineWorkspaceScreen::seek(double seconds) {
  // The upper limit is held at 0 or more, because clamp needs its bounds in order and a negative
  // duration would reverse them. On a timeline of 10 seconds, seeking to 12.3 lands on 10.
  m_playheadSeconds = std::clamp(seconds, 0.0, std::max(0.0, m_durationSeconds));
  refreshTexts();
}

void TimelineWorkspaceScreen::setPreviewMode(bool preview) {
  m_previewMode = preview;
  // The page numbers follow the order in which the pages were added to the stack: the editor is 0
  // and the preview is 1. The matching button is checked as well, because Play and Back to Edit
  // come here without touching it.
  m_modes->setCurrentIndex(preview ? 1 : 0);
  (preview ? m_previewChoice : m_editChoice)->setChecked(true);
  refreshTexts();
}

void TimelineWorkspaceScreen::selectClip(const QString& clipId) {
  m_selectedId = clipId;
  m_area->setClips(&m_clips, m_selectedId);
}

// Called after changes of the scale, playhead or mode. The scale is cut to a whole number for
// display, so 12.5 reads as 12 px/sec.
void TimelineWorkspaceScreen::refreshTexts() {
  m_headerTimes->setText(oneDecimal(m_durationSeconds) + QStringLiteral(" sec · ") + oneDecimal(m_playheadSeconds));
  m_scaleLabel->setText(QString::number(static_cast<int>(m_pixelsPerSecond)) + QStringLiteral(" px/sec"));
  m_previewTimes->setText(QStringLiteral("Preview · ") + oneDecimal(m_playheadSeconds) + QStringLiteral(" sec"));
}

// On a timeline of 10 seconds, a clip lasting 3 may start at 7 at the latest, so dragging it from
// 6 by 2 gives 7 and not 8. A clip longer than the timeline has a latest start of 0.
void TimelineWorkspaceScreen::moveClip(const TimelineClipModel& clip, double deltaSeconds) {
  const double latest = std::max(0.0, m_durationSeconds - clip.durationSeconds);
  TimelineClipModel moved = clip;
  // Clamped before snapping: a snapped start may lie up to half a tenth
  // past the latest start.
  moved.startSeconds = snapSeconds(std::clamp(clip.startSeconds + deltaSeconds, 0.0, latest));
  for (TimelineClipModel& held : m_clips) {
    if (held.id == moved.id) held = moved;
  }
  m_selectedId = moved.id;
  m_area->setClips(&m_clips, m_selectedId);
  // The clip is already shown in its new place by now. Without a callback the move stays on this
  // screen. With one, both the old and the new clip go along, so that a failure can be undone.
  if (m_onMoveClip)
    async::launchAction(this, QStringLiteral("Move"),
                        runMove(QPointer<TimelineWorkspaceScreen>(this), m_onMoveClip, clip, moved));
}

// Replaces the clips from outside while keeping the scale, the playhead and, if its clip is still
// there, the selection. An id that has gone is dropped, so that it does not linger as a selection
// of nothing.
void TimelineWorkspaceScreen::showStoredClips(std::vector<TimelineClipModel> clips) {
  m_clips = std::move(clips);
  const bool selectedStays = m_selectedId && std::any_of(m_clips.begin(), m_clips.end(), [this](const auto& clip) {
                               return clip.id == *m_selectedId;
                             });
  if (!selectedStays) m_selectedId.reset();
  m_area->setClips(&m_clips, m_selectedId);
}

// Holding the subscription in a member ties its life to the screen's. A later call replaces the
// one held before.
void TimelineWorkspaceScreen::keep(StreamSubscription subscription) { m_storedClipsFeed = std::move(subscription); }

// The arguments are taken by value because the coroutine goes on after its caller has returned.
// The callback is a copy as well, so it stays alive even if the screen is closed during the wait.
QCoro::Task<void> TimelineWorkspaceScreen::runMove(QPointer<TimelineWorkspaceScreen> self, MoveClip onMoveClip,
                                                   TimelineClipModel before, TimelineClipModel moved) {
  std::exception_ptr failure;
  try {
    // The call itself is inside the try block, so an exception thrown before a task is returned is
    // handled like one from the task.
    QCoro::Task<void> running = onMoveClip(before, moved);
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  // The guarded pointer turns null if the screen was destroyed during the wait, and then there is
  // no clip to put back.
  if (failure && self) self->putBack(moved, before.startSeconds, async::failureMessage(failure));
}

void TimelineWorkspaceScreen::putBack(const TimelineClipModel& moved, double oldStart, const QString& error) {
  // A later move of the same clip owns its place now.
  for (TimelineClipModel& held : m_clips) {
    // Say a clip goes from 2 to 5 and then to 7 while the first move is still running. If the
    // first fails, the held start is 7 and not 5, so it is left alone. Comparing exactly works
    // because the held start was copied from the moved clip.
    if (held.id == moved.id && held.startSeconds == moved.startSeconds) held.startSeconds = oldStart;
  }
  m_area->setClips(&m_clips, m_selectedId);
  // Without a notice host around the screen, the clip still goes back but no message appears.
  if (NoticeHost* notices = NoticeHost::of(this)) notices->show(QStringLiteral("Move failed: ") + error);
}

}  // namespace zelk
