// The timeline view on its own: the ruler's ticks, drags driven by mouse
// events, zoom, the playhead, the rows clips land on, and a move the
// callback refuses.
#include "core/errors.h"
#include "design_system/notice_host.h"
#include "features/story/presentation/timeline_workspace_screen.h"
#include "support/async/blocking_wait.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// Ticks sit at second times scale. In the exposed stretch from 1000 to 1330 at 160 pixels per
// second, that leaves 7 (1120) and 8 (1280), since 6 is at 960 and 9 at 1440.
TEST(TimelineRuler, DrawsOneTickPerWholeSecondAndRepaintsOnlyForANewLengthOrScale) {
  // A partial last second gets no tick, so 2.5 ends at "2"; a length of zero still has its "0",
  // and a negative length has none.
  const struct {
    double seconds;
    std::vector<TimelineRulerPainter::Tick> ticks;
  } cases[] = {{3.0, {{0, "0"}, {80, "1"}, {160, "2"}, {240, "3"}}},
               {2.5, {{0, "0"}, {80, "1"}, {160, "2"}}},
               {0.0, {{0, "0"}}},
               {-1.0, {}}};
  for (const auto& row : cases) {
    EXPECT_EQ(TimelineRulerPainter(row.seconds, 80, Qt::black, Qt::white).ticks(), row.ticks) << row.seconds;
  }
  // Only what an exposed stretch needs.
  EXPECT_EQ(TimelineRulerPainter(10800, 160, Qt::black, Qt::white).ticks(1000, 1330),
            (std::vector<TimelineRulerPainter::Tick>{{1120, "7"}, {1280, "8"}}));

  // The three comparisons change the scale, the length and the colours in turn; colours alone must
  // not ask for a repaint.
  const TimelineRulerPainter base(3, 80, Qt::black, Qt::white);
  EXPECT_TRUE(TimelineRulerPainter(3, 160, Qt::black, Qt::white).shouldRepaint(base));
  EXPECT_TRUE(TimelineRulerPainter(4, 80, Qt::black, Qt::white).shouldRepaint(base));
  EXPECT_FALSE(TimelineRulerPainter(3, 80, Qt::red, Qt::green).shouldRepaint(base));
}

TimelineClipModel clip(const char* id, const char* track, double start, double duration) {
  return {QString::fromLatin1(id), QString::fromLatin1(track), start, duration, QStringLiteral("Clip ") + id,
          std::nullopt, QStringLiteral("action"), QStringLiteral("{}")};
}

// Each test gets a window with a ten-second timeline and three clips. Moves the view asks for go
// through record(), which notes them and can refuse them, so a test can compare what was asked
// with what the view now holds.
class TimelineScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { build({}); }

  // Both clips are taken by value so that the coroutine keeps its own copies. The move is noted
  // before the throw, so a refused one still appears in the list.
  QCoro::Task<void> record(TimelineClipModel before, TimelineClipModel moved) {
    moves.emplace_back(before, moved);
    if (failWith) throw StateError(*failWith);
    co_return;
  }
  void build(std::vector<TimelineClipModel> extra) {
    // The odd numbers are deliberate inputs: 1.45 puts the latest start of "b" at 8.55, and 1.23
    // starts "c" off the grid of tenths.
    std::vector<TimelineClipModel> clips{clip("a", "action", 0, 3), clip("b", "camera", 1, 1.45),
                                         clip("c", "dialogue", 1.23, 1)};
    for (auto& more : extra) clips.push_back(more);
    // Replacing the window deletes the previous one with its children, so a second build()
    // invalidates any pointer taken from the old screen.
    window = std::make_unique<QWidget>();
    window->resize(1200, 720);
    // Owned by the window; the failed move's notice is later looked up through it.
    new NoticeHost(window.get());
    TimelineWorkspaceScreen::MoveClip onMove = [this](TimelineClipModel before, TimelineClipModel moved) {
      return record(std::move(before), std::move(moved));
    };
    screen = new TimelineWorkspaceScreen(QStringLiteral("Pelabuhan"), 10, clips, onMove, window.get());
    screen->resize(window->size());
    window->show();
    // Lets the layout settle before a test reads clip rectangles or sends mouse events.
    drainEvents();
  }
  double startOf(const QString& id) const {
    for (const TimelineClipModel& held : screen->clips()) {
      if (held.id == id) return held.startSeconds;
    }
    // No clip with this id; a real start can't be negative, as drags stop at 0.
    return -1;
  }
  // Presses the clip's centre, moves by `dx` (and back by `back`), releases.
  void drag(const QString& id, int dx, int back = 0) {
    // Mouse events go to the viewport, the widget that receives them in a scroll area, not to the
    // area itself.
    QWidget* viewport = screen->trackArea()->viewport();
    const QPoint from = screen->trackArea()->clipRect(id).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(dx, 0));
    QTest::mouseMove(viewport, from + QPoint(dx - back, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(dx - back, 0));
    // The move runs as a coroutine, so its outcome is awaited here before the test looks at it.
    drainEvents();
  }
  QString text(const char* name) const {
    return screen->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  void click(const char* name) { screen->findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); }

  std::unique_ptr<QWidget> window;
  TimelineWorkspaceScreen* screen = nullptr;
  std::vector<std::pair<TimelineClipModel, TimelineClipModel>> moves;
  // Read when a move arrives, so a test can set it after the screen is built; empty lets moves
  // succeed.
  std::optional<QString> failWith;
};

TEST_F(TimelineScreenTest, DragsAreClampedIntoTheTimelineThenSnapped) {
  // At 80 pixels per second this asks for 62.5 seconds to the right; the three-second clip stops
  // at 10 - 3 = 7.
  drag(QStringLiteral("a"), 5000);
  EXPECT_EQ(startOf(QStringLiteral("a")), 7.0);
  drag(QStringLiteral("b"), 5000);
  // The latest start 8.55 snaps past it.
  EXPECT_EQ(startOf(QStringLiteral("b")), 8.6);
  // 900 pixels are 11.25 seconds, which from 7 would end at -4.25, so the start is held at 0.
  drag(QStringLiteral("a"), -900);
  EXPECT_EQ(startOf(QStringLiteral("a")), 0.0);
  ASSERT_EQ(moves.size(), 3U);
  EXPECT_EQ(moves[0].first.startSeconds, 0.0);
  EXPECT_EQ(moves[0].second.startSeconds, 7.0);
  EXPECT_EQ(moves[0].second.durationSeconds, 3.0);
  EXPECT_EQ(moves[0].second.label, "Clip a");
  EXPECT_EQ(screen->selectedClipId(), QStringLiteral("a"));
}

TEST_F(TimelineScreenTest, ADragEndingWhereItBeganReSnapsAndStillRunsTheMove) {
  drag(QStringLiteral("c"), 40, 40);
  ASSERT_EQ(moves.size(), 1U);
  EXPECT_EQ(moves[0].first.startSeconds, 1.23);
  // The comparison is exact. Snapping 1.23 to tenths as 12 * 0.1 gives this double, a hair above
  // 1.2; computing it as 12 / 10 would give another one and fail here.
  EXPECT_EQ(moves[0].second.startSeconds, 1.2000000000000002);
  // A press and release in place is a tap: it selects, moves nothing.
  QWidget* viewport = screen->trackArea()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, screen->trackArea()->clipRect(QStringLiteral("b")).center());
  drainEvents();
  EXPECT_EQ(moves.size(), 1U);
  EXPECT_EQ(screen->selectedClipId(), QStringLiteral("b"));
}

// The steps build on each other: each zoom doubles or halves the scale, and a click at either end
// leaves it there.
TEST_F(TimelineScreenTest, ZoomStaysBetweenTwentyAndOneHundredSixtyAndFitSceneGoesBackToEighty) {
  const struct {
    const char* button;
    double scale;
  } steps[] = {{"timeline-zoom-in", 160},  {"timeline-zoom-in", 160},  {"timeline-fit", 80},
               {"timeline-zoom-out", 40},  {"timeline-zoom-out", 20},  {"timeline-zoom-out", 20},
               {"timeline-fit", 80}};
  for (const auto& step : steps) {
    click(step.button);
    EXPECT_EQ(screen->pixelsPerSecond(), step.scale) << step.button;
    // The ten seconds scale while the extra 280 pixels stay fixed: 1880 wide at 160, 480 at 20.
    EXPECT_EQ(screen->trackArea()->contentWidth(), static_cast<int>(step.scale * 10) + 280);
  }
  EXPECT_EQ(text("timeline-scale"), "80 px/sec");
}

TEST_F(TimelineScreenTest, TheRulerSetsThePlayheadWithinTheTimeline) {
  EXPECT_EQ(text("timeline-header-times"), "10.0 sec · 0.0");
  QWidget* viewport = screen->trackArea()->viewport();
  // Time starts 120 pixels in, so 200 pixels further is 200 / 80 = 2.5 seconds. The next click
  // would be 12.5 and is held at the end, 10.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120 + 200, 20));
  EXPECT_EQ(text("timeline-header-times"), "10.0 sec · 2.5");
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120 + 1000, 20));
  EXPECT_EQ(text("timeline-header-times"), "10.0 sec · 10.0");
  click("timeline-play");
  EXPECT_TRUE(screen->previewMode());
  EXPECT_EQ(text("timeline-preview-times"), "Preview · 10.0 sec");
  click("timeline-back-to-edit");
  EXPECT_FALSE(screen->previewMode());
}

TEST_F(TimelineScreenTest, ClipsLandOnTheRowOfTheirTrackTypeAndUnknownTypesOnNone) {
  // "Action" differs from a known type only by its capital, which shows that matching is
  // case-sensitive.
  build({clip("d", "Action", 2, 1), clip("e", "weather", 2, 1)});
  // Rows count from 0 below the ruler; a clip's top lies 8 pixels inside its row.
  const auto rowTop = [](int row) { return TimelineTrackArea::kRulerHeight + row * TimelineTrackArea::kRowHeight; };
  EXPECT_EQ(screen->trackArea()->clipRect(QStringLiteral("a")).top(), rowTop(4) + 8);
  EXPECT_EQ(screen->trackArea()->clipRect(QStringLiteral("b")).top(), rowTop(3) + 8);
  EXPECT_EQ(screen->trackArea()->clipRect(QStringLiteral("c")).top(), rowTop(5) + 8);
  // The clip starts at second 1, which is 80 pixels after the 120 where time begins.
  EXPECT_EQ(screen->trackArea()->clipRect(QStringLiteral("b")).left(), 120 + 80);
  EXPECT_TRUE(screen->trackArea()->clipRect(QStringLiteral("d")).isEmpty());
  EXPECT_TRUE(screen->trackArea()->clipRect(QStringLiteral("e")).isEmpty());
}

// The callback's failure is no longer the view's secret: the clip goes back
// to where the database still has it.
TEST_F(TimelineScreenTest, AFailedMovePutsTheClipBackAndSaysWhy) {
  failWith = QStringLiteral("Timeline clip timing must be positive");
  // 160 pixels are two seconds, so the callback is asked for 2.0 before the view returns the clip
  // to 0.0.
  drag(QStringLiteral("a"), 160);
  ASSERT_EQ(moves.size(), 1U);
  EXPECT_EQ(moves[0].second.startSeconds, 2.0);
  EXPECT_EQ(startOf(QStringLiteral("a")), 0.0);
  NoticeHost* notices = NoticeHost::of(screen);
  // Asserted rather than expected, because the lines below dereference both pointers.
  ASSERT_TRUE(notices != nullptr && notices->current() != nullptr);
  QStringList texts;
  for (QLabel* label : notices->current()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Move failed: Timeline clip timing must be positive"))) << texts.join('|').toStdString();
}

}  // namespace
}  // namespace zelk::testing
