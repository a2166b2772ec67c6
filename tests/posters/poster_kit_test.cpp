// The poster kit as a user meets it: the canvas scaled and widened to the
// window, clicks and typing landing where things are drawn, texts edited in
// place, colours parsed and slots whose file is gone.
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_size_choice.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// Shows the poster widgets in real windows and drives them with simulated clicks, keys and wheel
// turns. A stack holds children in design units and widens them by its stretch; the canvas then
// draws the stack at one scale, with bands around it or scroll bars, so a test has to convert a
// child's point before it can click there. Texts report edits through a callback and leave the
// shown value to their owner. The preferred size is shared between canvases, which is why tests
// that change it reset it.
const QSizeF kDesign(1536, 1024);

// A canvas shown in a window of `size`, whole or at reading size.
struct ShownCanvas {
  // The canvas is laid out whole first and only then switched to reading size, with events drained
  // after each step, so the switch acts on a finished layout.
  explicit ShownCanvas(QSize size, bool reading = false) {
    stack = new PosterStack(kDesign);
    canvas = new PosterCanvas(stack, true, &window);
    window.resize(size);
    canvas->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    drainEvents();
    canvas->setReadingSize(reading);
    drainEvents();
  }
  // The size chosen is kept for the run; the next canvas starts whole.
  ~ShownCanvas() { PosterSizeChoice::instance().setPreferences(nullptr); }
  // Where a point of `child` (in its own coordinates) is drawn on the canvas.
  QPoint drawnAt(QWidget* child, QPointF local) const {
    // The stretch is already in the child's geometry, so only the scale and the sheet's origin are
    // added. With scale 1.5 and the sheet at the origin, (350, 450) becomes (525, 675). The result
    // holds only until the next scroll or resize.
    const QPointF inStack = child->mapTo(stack, local.toPoint());
    return (canvas->drawnRect().topLeft() + inStack * canvas->scale()).toPoint();
  }
  QWidget window;
  PosterStack* stack;
  PosterCanvas* canvas;
};

TEST(PosterCanvas, StretchesUpToFortyPercentAndScalesTheRestUniformly) {
  // The stretch is the window's aspect over the design's 1.5, kept between 1.0 and 1.4. 3072 by
  // 1024 gives 3.0 / 1.5 = 2.0, cut to 1.4, so room is left at the sides. 1920 by 1080 gives about
  // 1.185 and fills the window. 2048 by 2048 would give less than 1, so the stretch stays at 1.0
  // and the spare height becomes bands.
  const struct {
    QSize offered;
    double stretch;
    const char* bands;  // "sides", "none" or "top and bottom"
  } cases[] = {
      {{3072, 1024}, 1.4, "sides"},
      {{1920, 1080}, (1920.0 / 1080) / (1536.0 / 1024), "none"},
      {{2048, 2048}, 1.0, "top and bottom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bands);
    ShownCanvas shown(c.offered);
    EXPECT_NEAR(shown.stack->stretch(), c.stretch, 1e-9);
    // The stack's width is in whole pixels, hence the tolerance of one: 1536 times 1.185 is about
    // 1820.4.
    EXPECT_NEAR(shown.stack->width(), 1536 * c.stretch, 1.0);
    EXPECT_EQ(shown.stack->height(), 1024);
    const QRectF drawn = shown.canvas->drawnRect();
    const bool sides = drawn.left() > 1 && std::abs(drawn.top()) < 1 && std::abs(drawn.height() - c.offered.height()) < 1;
    const bool topAndBottom = drawn.top() > 1 && std::abs(drawn.left()) < 1;
    const bool none = std::abs(drawn.left()) < 1 && std::abs(drawn.top()) < 1 &&
                      std::abs(drawn.width() - c.offered.width()) < 2 && std::abs(drawn.height() - c.offered.height()) < 2;
    // Compared as words, so a failure names the bands that were found; "?" means that none of the
    // three patterns fits.
    EXPECT_EQ(QString::fromLatin1(sides ? "sides" : topAndBottom ? "top and bottom" : none ? "none" : "?"),
              QString::fromLatin1(c.bands));
  }
}

TEST(PosterStack, APanelIsWidenedWithItsLeftEdgeAndWidth) {
  // Only the horizontal values are multiplied; top and height stay in design units.
  EXPECT_EQ(posterPlacement(QRectF(14, 30, 560, 200), 1.2), QRectF(14 * 1.2, 30, 560 * 1.2, 200));
  PosterStack stack(kDesign);
  auto* panel = new QWidget;
  stack.place(panel, posterRect(14, 30, 574, 230));
  // Set after the panel was placed, so the stack has to lay out children it already holds.
  stack.setStretch(1.2);
  EXPECT_EQ(panel->geometry(), QRect(17, 30, 672, 200)) << "16.8 and 672 on whole pixels";
  // 1536 times 1.2 is 1843.2, which becomes 1843.
  EXPECT_EQ(stack.size(), QSize(1843, 1024));
}

// At reading size a space smaller than the design keeps one design unit to
// a pixel, so the smallest poster text stays at 11 px: the poster scrolls,
// widened to the width there is where the height is what falls short.
TEST(PosterCanvas, ASpaceTooSmallForTheDesignScrollsAtReadingSize) {
  // The first space is too small both ways and scrolls both ways. The second is wide enough but
  // short, so it scrolls down and is widened. The third is exactly the design's size and needs
  // neither.
  const struct {
    QSize offered;
    bool across;
    bool down;
    bool widened;
  } cases[] = {
      {{921, 614}, true, true, false},
      {{1900, 800}, false, true, true},
      {{1536, 1024}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered.width());
    ShownCanvas shown(c.offered, true);
    EXPECT_DOUBLE_EQ(shown.canvas->scale(), PosterCanvas::kMinScale);
    EXPECT_EQ(shown.canvas->horizontalScrollBar()->maximum() > 0, c.across);
    EXPECT_EQ(shown.canvas->verticalScrollBar()->maximum() > 0, c.down);
    EXPECT_EQ(shown.stack->stretch() > 1.0, c.widened);
    if (c.widened) {
      // Measured against the viewport and not the offered size, since a vertical scroll bar may
      // take part of the width.
      EXPECT_NEAR(shown.stack->width(), shown.canvas->viewport()->width(), 1.0);
    }
  }
}

// Reading size chosen by the control or Ctrl+0 starts where a sheet is
// read from, its top left; Ctrl+wheel keeps the spot under the pointer.
TEST(PosterCanvas, ReadingSizeOpensAtTheTopLeftAndCtrlWheelKeepsTheSpotUnderThePointer) {
  for (const char* way : {"control", "Ctrl+0"}) {
    SCOPED_TRACE(way);
    ShownCanvas shown({1280, 800});
    shown.window.activateWindow();
    // Key presses and focus depend on the window being active, so the test waits for that before
    // using either way.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    ASSERT_TRUE(shown.canvas->sizeControl()->isVisible());
    // Wrapped in QByteArray to compare the characters; comparing two plain C strings would compare
    // their addresses.
    if (QByteArray(way) == "control") {
      QTest::mouseClick(shown.canvas->sizeControl(), Qt::LeftButton);
    } else {
      shown.canvas->setFocus();
      QTest::keyClick(shown.canvas, Qt::Key_0, Qt::ControlModifier);
    }
    drainEvents();
    ASSERT_TRUE(shown.canvas->readingSize());
    EXPECT_EQ(shown.canvas->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(shown.canvas->verticalScrollBar()->value(), 0);
    EXPECT_NEAR(shown.canvas->drawnRect().left(), 0, 1);
    EXPECT_NEAR(shown.canvas->drawnRect().top(), 0, 1);
  }

  ShownCanvas shown({1280, 800});
  const QPointF pointer(900, 600);
  const QRectF before = shown.canvas->drawnRect();
  // The pointer's place as a share of the drawn sheet, which stays comparable when the scale
  // changes. If the whole sheet fills 1280 by 800, the shares are about 0.70 and 0.75.
  const QPointF share((pointer.x() - before.left()) / before.width(), (pointer.y() - before.top()) / before.height());
  // One notch upwards with Ctrl held, sent straight to the viewport. The spot lies far enough
  // inside the sheet for scrolling to bring it back under the pointer: 0.75 of 1024 is 768, so the
  // sheet has to move up by about 168 to put it at 600.
  QWheelEvent wheel(pointer, shown.canvas->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(shown.canvas->viewport(), &wheel);
  drainEvents();
  ASSERT_TRUE(shown.canvas->readingSize());
  const QRectF after = shown.canvas->drawnRect();
  EXPECT_NEAR(after.left() + share.x() * after.width(), pointer.x(), 2);
  EXPECT_NEAR(after.top() + share.y() * after.height(), pointer.y(), 2);
}

// Ctrl+0 belongs to the poster under the pointer, else to the one holding
// the keyboard focus, wherever in the window the focus is.
TEST(PosterCanvas, CtrlZeroSwitchesThePosterUnderThePointerOrHoldingTheFocus) {
  // Two canvases and a plain field share one window, so the focus and the pointer can each be on a
  // poster or off both.
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* field = new QLineEdit;
  row->addWidget(field);
  auto* first = new PosterCanvas(new PosterStack(kDesign));
  auto* second = new PosterCanvas(new PosterStack(kDesign));
  row->addWidget(first, 1);
  row->addWidget(second, 1);
  window.resize(1600, 600);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  drainEvents();
  // The pointer decides when it is over a poster; the focus counts only when it is not. In the
  // last case both point to a poster, and the one under the pointer wins.
  const struct {
    const char* name;
    QWidget* focus;
    QWidget* pointer;
    bool first;
    bool second;
  } cases[] = {
      {"focus and pointer in the field", field, field, false, false},
      {"focus in the field, pointer on the first", field, first, true, false},
      {"focus in the first, pointer on the field", first, field, true, false},
      {"focus in the first, pointer on the second", first, second, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start whole again, as the key would otherwise act on the state left by the previous
    // case.
    first->setReadingSize(false);
    second->setReadingSize(false);
    c.focus->setFocus();
    QTest::mouseMove(c.pointer, c.pointer->rect().center());
    drainEvents();
    // Sent to whichever widget has the focus, as a real key press would be, so with the focus in
    // the field the shortcut must work from outside the posters.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
    drainEvents();
    EXPECT_EQ(first->readingSize(), c.first);
    EXPECT_EQ(second->readingSize(), c.second);
  }
  // These canvases are made without ShownCanvas, so the shared choice has to be reset by hand.
  PosterSizeChoice::instance().setPreferences(nullptr);
}

TEST(PosterCanvas, ClicksAndTypingReachWhatIsDrawnThereAtAnyScaleAndScroll) {
  // The same window of 921 by 614 appears twice: whole, it draws the sheet at about 0.6; at
  // reading size it draws at 1.0 and shows only a part.
  const struct {
    QSize window;
    bool reading;
    double scale;  // 0: the whole sheet, under reading size
    bool scrolled;
  } cases[] = {
      {{1536, 1024}, false, 1.0, false},
      {{2304, 1536}, false, 1.5, false},
      {{921, 614}, false, 0.0, false},
      {{921, 614}, true, 1.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.width());
    ShownCanvas shown(c.window, c.reading);
    QStringList picked;
    QStringList committed;
    auto* slot = new PosterImageSlot(QStringLiteral("ortho.1"), QStringLiteral("Front"), std::nullopt,
                                     [&picked] { picked << QStringLiteral("ortho.1"); }, {});
    shown.stack->place(slot, posterRect(200, 300, 500, 600));
    // Beyond a small window's first view: reached by scrolling there.
    auto* text = new PosterText(QString(), QStringLiteral("Name"), {},
                                [&committed](const QString& typed) { committed << typed; });
    shown.stack->place(text, posterRect(1100, 900, 1500, 930));
    drainEvents();
    if (c.scale > 0) {
      EXPECT_NEAR(shown.canvas->scale(), c.scale, 0.01);
    } else {
      EXPECT_LT(shown.canvas->scale(), PosterCanvas::kMinScale);
    }

    // The click goes to the viewport and not to the slot, so it arrives only if the canvas turns
    // window coordinates back into design ones.
    QTest::mouseClick(shown.canvas->viewport(), Qt::LeftButton, {}, shown.drawnAt(slot, slot->rect().center()));
    EXPECT_EQ(picked, QStringList{QStringLiteral("ortho.1")});

    // The text's centre is at (1300, 915) in the design, outside a view of 921 by 614 at scale
    // 1.0, so both bars go to their ends first.
    if (c.scrolled) {
      shown.canvas->horizontalScrollBar()->setValue(shown.canvas->horizontalScrollBar()->maximum());
      shown.canvas->verticalScrollBar()->setValue(shown.canvas->verticalScrollBar()->maximum());
      drainEvents();
    }
    // Worked out after scrolling, because the drawn sheet has moved.
    const QPoint at = shown.drawnAt(text, text->rect().center());
    // Makes sure that the point is in view; a click outside would fail for a reason that has
    // nothing to do with the mapping.
    ASSERT_TRUE(shown.canvas->viewport()->rect().contains(at));
    QTest::mouseClick(shown.canvas->viewport(), Qt::LeftButton, {}, at);
    drainEvents();
    ASSERT_TRUE(text->isEditing());
    auto* input = qobject_cast<QLineEdit*>(text->editor());
    ASSERT_NE(input, nullptr);
    QTest::keyClicks(input, QStringLiteral("Bayu"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(committed, QStringList{QStringLiteral("Bayu")});
    EXPECT_FALSE(text->isEditing());
  }
}

TEST(PosterSwatch, ParsesSixHexDigitsWithOneHashAnywhere) {
  // Spaces around the code are dropped and one hash may stand anywhere or be absent, so "12#3456"
  // reads as 123456. What is left must be six hex digits: five, eight, a second hash or a space
  // inside give no colour.
  const struct {
    const char* text;
    std::optional<QColor> colour;
  } cases[] = {
      {"  #a1B2c3 ", QColor(0xA1, 0xB2, 0xC3)},
      {"12#3456", QColor(0x12, 0x34, 0x56)},
      {"a1b2c3", QColor(0xA1, 0xB2, 0xC3)},
      {"#12345", std::nullopt},
      {"#12345678", std::nullopt},
      {"##123456", std::nullopt},
      {"#12 456", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PosterSwatch::parseHex(QString::fromLatin1(c.text)), c.colour) << c.text;
  }
}

// In a narrow row the colour code stays whole; the label gives up width.
TEST(PosterSwatch, ANarrowRowKeepsTheWholeColourCode) {
  PosterSwatch swatch(QStringLiteral("HIGHLIGHT"), QStringLiteral("#D8C9A0"), {}, {});
  for (const int width : {120, 160, 260}) {
    swatch.resize(width, 18);
    swatch.show();
    QApplication::processEvents();
    // The room needed is measured in the small style at size 12; the code's text must be at least
    // that wide even in the row of 120 pixels.
    const QFontMetrics metrics(poster::smallStyle().withSize(12).font());
    EXPECT_GE(swatch.colourText()->width(), metrics.horizontalAdvance(QStringLiteral("#D8C9A0"))) << width;
  }
}

// Puts texts in an active window together with a plain input field that can take the focus away
// from them. Commits are only recorded and never set back on the text, so its shown value stays as
// it was given.
class PosterTextTest : public ::testing::Test {
 protected:
  PosterText* show(const QString& value, int maxLines = 1) {
    auto* text = new PosterText(value, QStringLiteral("Hint"), PosterText::Look{.maxLines = maxLines},
                                [this](const QString& typed) { commits << typed; }, &window);
    text->setGeometry(10, 10, 300, 60);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 100, 100, 20);
    window.show();
    window.activateWindow();
    // Without an active window the focus would not move, and the commits that depend on losing it
    // would not happen.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    return text;
  }
  QWidget window;
  QStringList commits;
};

TEST_F(PosterTextTest, CommitsWhatWasTypedOnlyWhenItDiffersAndEscapeDropsIt) {
  // A value of nothing but spaces counts as blank, so the hint is shown in its place.
  PosterText* blank = show(QStringLiteral("   "));
  EXPECT_TRUE(blank->showsHint());
  EXPECT_EQ(blank->shownText(), QStringLiteral("Hint"));

  // Unchanged: nothing is called.
  blank->startEditing();
  QTest::keyClick(blank->editor(), Qt::Key_Return);
  EXPECT_TRUE(commits.isEmpty());

  // Escape leaves without a call, whatever was typed.
  blank->startEditing();
  QTest::keyClicks(blank->editor(), QStringLiteral("lost"));
  QTest::keyClick(blank->editor(), Qt::Key_Escape);
  EXPECT_FALSE(blank->isEditing());
  EXPECT_TRUE(commits.isEmpty());

  // Focus loss commits, surrounding spaces and all.
  blank->startEditing();
  auto* input = qobject_cast<QLineEdit*>(blank->editor());
  // Selecting everything first makes the typing replace the three stored spaces instead of adding
  // to them.
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("  Bayu  "));
  // Searching only direct children skips the editor inside the text and finds the other field,
  // which then takes the focus.
  window.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)->setFocus();
  drainEvents();
  EXPECT_EQ(commits, QStringList{QStringLiteral("  Bayu  ")});
  EXPECT_FALSE(blank->isEditing());
  EXPECT_TRUE(blank->showsHint()) << "the value shown comes from the owner";
}

TEST_F(PosterTextTest, SeveralLinesEditInAMultiLineInputAndReturnCommits) {
  PosterText* notes = show(QStringLiteral("Old"), 4);
  notes->startEditing();
  auto* input = qobject_cast<QPlainTextEdit*>(notes->editor());
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->hasFocus());
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("New"));
  // Return ends the edit even where several lines are allowed; it does not add a line break to the
  // committed text.
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_EQ(commits, QStringList{QStringLiteral("New")});
}

// Covers the two ways an edit is sent without Return or a change of focus: by itself after a
// pause, and on request for all open texts at once.
TEST_F(PosterTextTest, TypingIsSavedAfterAPauseAndAClosingProjectCommitsTheRest) {
  PosterText* notes = show(QStringLiteral("Old"), 4);
  PosterText* title = show(QStringLiteral("Judul"));
  notes->startEditing();
  auto* input = qobject_cast<QPlainTextEdit*>(notes->editor());
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("New"));
  // Nothing has been sent right after typing; the wait that follows gives the pause time to pass.
  EXPECT_TRUE(commits.isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !commits.isEmpty(); }));
  EXPECT_EQ(commits, QStringList{QStringLiteral("New")});
  EXPECT_TRUE(notes->isEditing()) << "saving does not end the edit";

  // The editor stayed open after the save, so this goes on from "New", and the next commit carries
  // the whole text "New more".
  QTest::keyClicks(input, QStringLiteral(" more"));
  title->startEditing();
  qobject_cast<QLineEdit*>(title->editor())->selectAll();
  // Deletes the selected "Judul", leaving an empty text that differs from the stored value and so
  // has to be committed.
  QTest::keyClick(title->editor(), Qt::Key_Backspace);
  // Called without an object, it reaches both open editors. The list is compared straight
  // afterwards, so the commits must happen within the call.
  PosterText::commitAllEditing();
  EXPECT_EQ(commits, QStringList({QStringLiteral("New"), QStringLiteral("New more"), QString()}))
      << "a blank text is an edit too";
  EXPECT_FALSE(notes->isEditing());
  EXPECT_FALSE(title->isEditing());
  // Closing the editors can leave focus and timer events behind; running them shows that none
  // commits again.
  drainEvents();
  EXPECT_EQ(commits.size(), 3) << "nothing is sent twice";
}

TEST(PosterImageSlot, ASlotWhoseFileIsGoneShowsThePlaceholderAndCanStillBeReplacedOrCleared) {
  QTemporaryDir folder;
  // Only the path is made and no file is written there, so loading has to fail.
  const QString file = folder.filePath(QStringLiteral("gone.png"));
  int removed = 0;
  PosterImageSlot slot(QStringLiteral("map.1"), QStringLiteral("World map"), file, [] {}, [&removed] { ++removed; });
  slot.resize(200, 120);
  slot.show();
  // The slot reports when it has stopped loading; checking sooner would test the loading state and
  // not the failed one.
  ASSERT_TRUE(waitUntil([&] { return !slot.isLoading(); }));
  EXPECT_FALSE(slot.showsImage());
  // The wording follows the path and not the picture: a path is still set, so the slot offers to
  // replace the image.
  EXPECT_EQ(slot.toolTip(), QStringLiteral("Replace image: World map"));
  auto* clear = slot.findChild<QToolButton*>(QStringLiteral("poster-slot-clear-map.1"));
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->toolTip(), QStringLiteral("Remove image"));
  clear->click();
  // The click only tells the owner. The slot keeps its path until the owner sets a new one, as the
  // next step does.
  EXPECT_EQ(removed, 1);

  slot.setImagePath(std::nullopt);
  EXPECT_EQ(slot.toolTip(), QStringLiteral("Add image: World map"));
  // Looked up without running events in between, so the button must be gone as soon as the path is
  // taken away.
  EXPECT_EQ(slot.findChild<QToolButton*>(QStringLiteral("poster-slot-clear-map.1")), nullptr);
}

}  // namespace
}  // namespace zelk
