#pragma once
// One scene's timeline: a header with the length and the playhead, the zoom
// tools, and the track area, a virtual canvas of a ruler over the eleven
// track rows that paints only what is exposed, so an hours-long timeline of
// thousands of clips scrolls and zooms smoothly. Clips move by dragging; a
// completed drag snaps the start to a tenth of a second and hands the old
// and the moved clip to the move callback. The screen works on its own copy
// of the clips and never reads the database itself; whoever opens it hands
// it the stored clips again after each committed change (an undo or redo
// included). A failed move puts the clip back and says so.
#include "core/async/event_stream.h"
#include "features/story/domain/timeline_clip_model.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zelk {

// The ticks of the time ruler: one per whole second up to the duration, at
// x = second × scale, labelled with the second.
class TimelineRulerPainter {
 public:
  struct Tick {
    double x = 0;
    QString label;
    bool operator==(const Tick&) const = default;
  };

  TimelineRulerPainter(double durationSeconds, double pixelsPerSecond, QColor tickColor, QColor labelColor);

  // The ticks whose x lies in [fromX, toX].
  std::vector<Tick> ticks(double fromX, double toX) const;
  std::vector<Tick> ticks() const;
  // Draws the ticks inside `exposed`, in ruler coordinates.
  void paint(QPainter& painter, const QRectF& exposed) const;
  // Only a new duration or scale changes what is drawn; colours alone do not.
  bool shouldRepaint(const TimelineRulerPainter& previous) const;

 private:
  double m_durationSeconds;
  double m_pixelsPerSecond;
  QColor m_tickColor;
  QColor m_labelColor;
};

// The ruler and the track rows, scrolled both ways.
class TimelineTrackArea final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kLabelWidth = 120;
  static constexpr int kRulerHeight = 34;
  static constexpr int kRowHeight = 44;
  static constexpr int kClipHeight = 28;
  // The label column and a margin past the lanes' end.
  static constexpr int kExtraWidth = 280;

  struct Callbacks {
    std::function<void(double seconds)> seek;
    std::function<void(const QString& clipId)> select;
    // The clip and the pointer's travel in seconds.
    std::function<void(const TimelineClipModel& clip, double deltaSeconds)> move;
  };

  TimelineTrackArea(double durationSeconds, Callbacks callbacks, QWidget* parent = nullptr);

  void setScale(double pixelsPerSecond);
  void setClips(const std::vector<TimelineClipModel>* clips, const std::optional<QString>& selectedId);
  double pixelsPerSecond() const { return m_pixelsPerSecond; }
  int contentWidth() const;
  int contentHeight() const;
  // Where a clip is drawn in viewport coordinates, or an empty rectangle
  // when it is on no row.
  QRect clipRect(const QString& clipId) const;
  // The row of a track type, or none for a name of no row.
  static std::optional<int> rowOf(const QString& trackType);
  // Paints `rect` of the viewport as a paint event would; for benchmarks.
  void paintRegion(QPainter& painter, const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QRectF clipContentRect(const TimelineClipModel& clip, int row) const;
  const TimelineClipModel* clipAt(const QPointF& contentPoint) const;
  QPoint offset() const;
  void updateScrollBars();
  void cancelDrag();

  double m_durationSeconds;
  double m_pixelsPerSecond = 80;
  Callbacks m_callbacks;
  const std::vector<TimelineClipModel>* m_clips = nullptr;
  std::optional<QString> m_selectedId;
  std::optional<TimelineRulerPainter> m_ruler;
  // The clip pressed, the pointer's x in window coordinates at the press,
  // and whether the pointer has travelled far enough to be a drag.
  std::optional<TimelineClipModel> m_pressed;
  double m_pressX = 0;
  bool m_dragging = false;
};

class TimelineWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  using MoveClip = std::function<QCoro::Task<void>(TimelineClipModel before, TimelineClipModel moved)>;

  static constexpr double kDefaultScale = 80;
  static constexpr double kMinimumScale = 20;
  static constexpr double kMaximumScale = 160;

  TimelineWorkspaceScreen(QString title, double durationSeconds, std::vector<TimelineClipModel> clips,
                          MoveClip onMoveClip, QWidget* parent = nullptr);

  double pixelsPerSecond() const { return m_pixelsPerSecond; }
  double playheadSeconds() const { return m_playheadSeconds; }
  bool previewMode() const { return m_previewMode; }
  const std::vector<TimelineClipModel>& clips() const { return m_clips; }
  const std::optional<QString>& selectedClipId() const { return m_selectedId; }
  TimelineTrackArea* trackArea() const { return m_area; }

  void zoomIn();
  void zoomOut();
  void fitScene();
  void seek(double seconds);
  void setPreviewMode(bool preview);
  // As a tap on the clip does.
  void selectClip(const QString& clipId);
  // Moves the clip by `deltaSeconds`, clamped into the timeline, then
  // snapped, and runs the move callback, even when the start is unchanged.
  void moveClip(const TimelineClipModel& clip, double deltaSeconds);
  // Shows the clips as now stored, keeping the selection while its clip is
  // among them.
  void showStoredClips(std::vector<TimelineClipModel> clips);
  // Holds `subscription` (the feed of stored clips) as long as the screen.
  void keep(StreamSubscription subscription);

 private:
  void setScale(double pixelsPerSecond);
  void refreshTexts();
  void putBack(const TimelineClipModel& moved, double oldStart, const QString& error);
  static QCoro::Task<void> runMove(QPointer<TimelineWorkspaceScreen> self, MoveClip onMoveClip,
                                   TimelineClipModel before, TimelineClipModel moved);

  QString m_title;
  double m_durationSeconds;
  std::vector<TimelineClipModel> m_clips;
  MoveClip m_onMoveClip;
  double m_pixelsPerSecond = kDefaultScale;
  double m_playheadSeconds = 0;
  bool m_previewMode = false;
  std::optional<QString> m_selectedId;
  StreamSubscription m_storedClipsFeed;

  QStackedWidget* m_modes;
  QLabel* m_headerTimes;
  QLabel* m_scaleLabel;
  QLabel* m_previewTimes;
  QPushButton* m_editChoice;
  QPushButton* m_previewChoice;
  TimelineTrackArea* m_area;
};

}  // namespace zelk
