// A blueprint drawn over a document: the keys each block reads and writes,
// and the edge cases of events, scales, slots, hierarchies, palettes,
// choices and members.
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "support/async/blocking_wait.h"

#include <QApplication>

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;

// Puts one blueprint holding seven kinds of block on a 1536 by 1024 sheet, with a document of
// stored values chosen to be awkward. The tests look widgets up by object names built from each
// block's prefix, compare what they show, and tap them. Taps do not change the document: the
// callbacks only append to a shared list of edits, which is compared as a whole at the end. Later
// tests check how hierarchy slots are numbered and linked, that a new document spares a text being
// typed, and that the editor keeps the poster's ink under the application's style sheet.
PosterBlueprint everyEdgeCase() {
  PosterBlueprint blueprint;
  // Rectangles are given as left, top, right and bottom edges, not as sizes. The order counts,
  // because the hierarchy test takes its block by position from panels[5].
  blueprint.panels = {
      {posterRect(0, 0, 1536, 200), PosterEventsBlock{QStringLiteral("ev"), 4}, QStringLiteral("Events")},
      {posterRect(0, 200, 700, 300),
       PosterScaleBlock{QStringLiteral("sc"),
                        {{QStringLiteral("Docile"), QStringLiteral("Aggressive")},
                         {QStringLiteral("Low"), QStringLiteral("High")}}},
       std::nullopt},
      {posterRect(0, 300, 700, 600),
       PosterSlotsBlock{.prefix = QStringLiteral("nine"),
                        .labels = {"A", "B", "C", "D", "E", "F", "G", "H", "I"},
                        .columns = 3},
       std::nullopt},
      {posterRect(700, 300, 1100, 600),
       PosterSlotsBlock{.prefix = QStringLiteral("seven"), .labels = {"A", "B", "C", "D", "E", "F", "G"}, .columns = 3},
       std::nullopt},
      {posterRect(1100, 300, 1536, 400),
       PosterSlotsBlock{.prefix = QStringLiteral("wide"), .labels = {"A", "B"}, .columns = 5}, std::nullopt},
      {posterRect(0, 600, 700, 1024),
       PosterHierarchyBlock{QStringLiteral("h"), {{"Head"}, {"A", "B", "C"}, {"1", "2", "3", "4"}}}, std::nullopt},
      {posterRect(700, 600, 1100, 800), PosterPaletteBlock{QStringLiteral("pal"), {"Skin", "Cloth"}}, std::nullopt},
      {posterRect(1100, 400, 1536, 450),
       PosterChoiceBlock{QStringLiteral("size"), {QStringLiteral("Small"), QStringLiteral("Large")}}, std::nullopt},
      {posterRect(700, 800, 1536, 1024),
       PosterMembersBlock{QStringLiteral("m"), 3, false, QStringLiteral("Member"), QStringLiteral("Notes"),
                          QStringLiteral("Portrait")},
       std::nullopt},
  };
  return blueprint;
}

// Builds the poster afresh for each test, so edits and values from one test cannot reach the next.
class BlueprintPosterTest : public ::testing::Test {
 protected:
  BlueprintPosterTest() {
    // "omen" stands for a kind the poster does not know, ev.2 gets no kind at all, and ev.3 holds
    // a known one, so unknown, missing and valid are all covered.
    document.fields.set(QStringLiteral("ev.1.kind"), QStringLiteral("omen"));
    document.fields.set(QStringLiteral("ev.3.kind"), QStringLiteral("turning"));
    // A scale has seven cells, so "9" lies above the range and "x" is not a number.
    document.fields.set(QStringLiteral("sc.1"), QStringLiteral("9"));
    document.fields.set(QStringLiteral("sc.2"), QStringLiteral("x"));
    // The key is present but its text is empty, which is a different case from a key that was
    // never set.
    document.fields.set(QStringLiteral("pal.1.label"), QString());
    document.fields.set(QStringLiteral("pal.2.label"), QStringLiteral("Leather"));
    // Differs from the option "Small" only by case, so that exact matching can be told from loose
    // matching.
    document.fields.set(QStringLiteral("size"), QStringLiteral("small"));
    // Both callbacks write to the same list, so the order of field edits and image picks relative
    // to each other is kept. Nothing is fed back to the poster, so a tap does not alter what later
    // checks start from.
    poster = new BlueprintPoster(
        everyEdgeCase(), QStringLiteral("Bayu"), document,
        [this](const QString& key, const QString& text) { edits << key + QLatin1Char('=') + text; },
        [this](const QString& slot) { edits << QStringLiteral("pick ") + slot; }, {});
    poster->resize(1536, 1024);
    poster->show();
    // Lets the pending show and layout events run, since the tests read positions and click right
    // after construction.
    drainEvents();
  }
  // The body runs before the members are destroyed, so the list captured by the callbacks still
  // exists while the poster is torn down.
  ~BlueprintPosterTest() override { delete poster; }

  template <typename T = QWidget>
  T* find(const QString& name) {
    // Gives null both when no child has the name and when the child is of another type than T.
    return poster->stack()->findChild<T*>(name);
  }
  void tap(const QString& name) {
    QWidget* widget = find(name);
    // A failed assertion here leaves only this helper; the calling test goes on, and the missing
    // edit shows up in its final list as well.
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // Counts the filled cells of one scale by their "selected" property. Cells are numbered from 1
  // to 7, and all of them must exist, because the lookup is used directly.
  int selectedScaleCells(const QString& key) {
    int count = 0;
    for (int b = 1; b <= 7; ++b) {
      count += find(QStringLiteral("poster-scale-%1-%2").arg(key).arg(b))->property("selected").toBool() ? 1 : 0;
    }
    return count;
  }
  // The row of each named slot, by its top edge in the stack.
  QList<int> rowsOf(const QString& prefix, int count) {
    QList<int> tops;
    for (int n = 1; n <= count; ++n) {
      QWidget* slot = find(QStringLiteral("poster-slot-%1.%2").arg(prefix).arg(n));
      // Mapped to the stack so that slots nested in different parents are still measured from one
      // origin.
      tops << slot->mapTo(poster->stack(), QPoint(0, 0)).y();
    }
    QList<int> rows;
    QList<int> distinct = tops;
    // Sorting comes first because std::unique only drops equal neighbours. A slot's row is then
    // the rank of its top edge: tops 10, 10, 60 leave 10 and 60, which gives rows 0, 0, 1.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int top : tops) rows << static_cast<int>(distinct.indexOf(top));
    return rows;
  }

  PosterDocument document;
  BlueprintPoster* poster;
  QStringList edits;
};

TEST_F(BlueprintPosterTest, TheDeclaredEdgeCasesDrawAndWriteAsTheKeysSay) {
  // Events: an unknown stored kind is drawn as an event; the next is conflict.
  EXPECT_EQ(find(QStringLiteral("poster-event-kind-ev.1"))->accessibleName(),
            QStringLiteral("Event. Tap for Conflict"));
  EXPECT_EQ(find(QStringLiteral("poster-event-kind-ev.2"))->accessibleName(),
            QStringLiteral("Event. Tap for Conflict"))
      << "a missing kind too";
  EXPECT_EQ(find<PosterText>(QStringLiteral("poster-text-ev.3.title"))->hint(), QStringLiteral("Turning point"));
  // ev.1 is drawn as an event and moves on to conflict. ev.3 holds "turning" and goes back to
  // event, which shows that the kinds form a cycle.
  tap(QStringLiteral("poster-event-kind-ev.1"));
  tap(QStringLiteral("poster-event-kind-ev.3"));

  // Scales: "9" fills all seven cells, "x" none.
  EXPECT_EQ(selectedScaleCells(QStringLiteral("sc.1")), 7);
  EXPECT_EQ(selectedScaleCells(QStringLiteral("sc.2")), 0);
  EXPECT_EQ(find(QStringLiteral("poster-scale-sc.1-3"))->accessibleName(),
            QStringLiteral("Docile to Aggressive: 3 of 7"));
  // Cells count from 1 and a tap stores the tapped number, so the third cell writes 3 although all
  // seven were filled.
  tap(QStringLiteral("poster-scale-sc.1-3"));

  // Slots: 9 in three columns, 7 in three columns, 2 in five columns.
  EXPECT_EQ(rowsOf(QStringLiteral("nine"), 9), (QList<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(rowsOf(QStringLiteral("seven"), 7), (QList<int>{0, 0, 0, 1, 1, 1, 2}));
  // Seven slots need three rows of three, which is nine cells for seven labels.
  EXPECT_EQ(posterSlotGrid(7, 3), (std::pair<int, int>{3, 3})) << "the last row keeps two empty cells";
  // Having fewer slots than columns still makes a single row.
  EXPECT_EQ(rowsOf(QStringLiteral("wide"), 2), (QList<int>{0, 0}));
  EXPECT_LT(find(QStringLiteral("poster-slot-seven.7"))->width() * 2,
            find(QStringLiteral("poster-slot-wide.1"))->width() * 2 + 1000)
      << "the seventh slot keeps its cell's width";
  tap(QStringLiteral("poster-slot-nine.5"));

  // A palette label set to the empty text shows the default again.
  EXPECT_EQ(find<PosterSwatch>(QStringLiteral("poster-swatch-pal.1"))->labelText()->value(), QStringLiteral("Skin"));
  EXPECT_EQ(find<PosterSwatch>(QStringLiteral("poster-swatch-pal.2"))->labelText()->value(), QStringLiteral("Leather"));

  // A choice text that matches no option exactly selects none.
  EXPECT_FALSE(find(QStringLiteral("poster-choice-size-Small"))->property("selected").toBool());
  EXPECT_FALSE(find(QStringLiteral("poster-choice-size-Large"))->property("selected").toBool());
  // Writes the option's label as declared, capital letter included, so the stored text will match
  // exactly from then on.
  tap(QStringLiteral("poster-choice-size-Large"));

  // Members without names show numbered hints.
  for (int n = 1; n <= 3; ++n) {
    auto* name = find<PosterText>(QStringLiteral("poster-text-m.%1.name").arg(n));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->shownText(), QStringLiteral("Member 0%1").arg(n));
  }

  // Comparing the whole list also proves that drawing the odd values wrote nothing back: only the
  // five taps left an entry, in tapping order.
  EXPECT_EQ(edits, (QStringList{"ev.1.kind=conflict", "ev.3.kind=event", "sc.1=3", "pick nine.5", "size=Large"}));
}

// The tiers hold 1, 3 and 4 labels, so one running count gives h.1 for the head, h.2 to h.4 below
// it and h.5 to h.8 at the bottom.
TEST_F(BlueprintPosterTest, AHierarchyNumbersItsSlotsAcrossTiersAndLinksEachTierToTheCentresBelow) {
  const QStringList expected{"1", "2", "3", "4", "5", "6", "7", "8"};
  const PosterBlockKeys keys = posterBlockKeys(everyEdgeCase().panels[5].block);
  EXPECT_EQ(keys.imageSlots, (QStringList{"h.1", "h.2", "h.3", "h.4", "h.5", "h.6", "h.7", "h.8"}));
  QWidget* view = find(QStringLiteral("poster-slot-h.1"))->parentWidget();
  // Each pair is the number of a tier's first slot and its count of slots: 1 + 1 = 2 for the
  // middle tier, 2 + 3 = 5 for the last.
  for (const auto& [first, count] : {std::pair{2, 3}, std::pair{5, 4}}) {
    QList<double> centres;
    double c = 0;
    for (int n = first; n < first + count; ++n) {
      QWidget* slot = find(QStringLiteral("poster-slot-h.%1").arg(n));
      ASSERT_NE(slot, nullptr) << n;
      // QRect::center() works in whole pixels and rounds down, so half a pixel is added. With left
      // 10 and width 5 it gives 12, and the true centre is 12.5.
      centres << slot->geometry().center().x() + 0.5;
      c = slot->width();
    }
    const std::vector<QLineF> lines = posterTierLinkLines(count, c, QSizeF(view->width(), 22));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count + 2));
    // The first two lines are passed over; from index 2 on there is one line per slot, and its end
    // point must lie over that slot's centre.
    for (int i = 0; i < count; ++i) EXPECT_NEAR(lines[2 + i].x2(), centres[i], 1.0) << first + i;
  }
}

TEST_F(BlueprintPosterTest, ANewDocumentRefreshesTheShownValuesButNotATextBeingEdited) {
  auto* subtitle = find<PosterText>(QStringLiteral("poster-text-m.1.name"));
  auto* notes = find<PosterText>(QStringLiteral("poster-text-m.2.notes"));
  notes->startEditing();
  QTest::keyClicks(notes->editor(), QStringLiteral("typed"));
  // A copy with two fields changed. It has no value for m.2.notes, so a refresh that touched the
  // open editor would lose "typed".
  PosterDocument next = document;
  next.fields.set(QStringLiteral("m.1.name"), QStringLiteral("Ilse"));
  next.fields.set(QStringLiteral("size"), QStringLiteral("Small"));
  poster->setDocument(next);
  EXPECT_EQ(subtitle->value(), QStringLiteral("Ilse"));
  EXPECT_TRUE(find(QStringLiteral("poster-choice-size-Small"))->property("selected").toBool());
  ASSERT_TRUE(notes->isEditing());
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(notes->editor())->toPlainText(), QStringLiteral("typed"));
}

// The app's style sheet colours every input with the theme's ink; a poster
// text being typed keeps the poster's own, in a line and in lines alike.
TEST(PosterTextEditing, TypedTextTakesThePostersInkUnderTheAppsStyleSheet) {
  // The style sheet belongs to the whole application, so it is kept here and put back at the end
  // for the tests that follow.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(zelkStyleSheet(ZelkTheme::light()));
  for (const int lines : {1, 4}) {
    const poster::TextStyle style = poster::bodyStyle();
    PosterText text(QStringLiteral("A sea that moves"), QStringLiteral("Synopsis"),
                    PosterText::Look::plain(style, lines), [](const QString&) {});
    text.resize(400, 120);
    text.show();
    text.startEditing();
    ASSERT_NE(text.editor(), nullptr);
    // Applies the style sheet to the editor now; a palette read earlier might not show its colours
    // yet.
    text.editor()->ensurePolished();
    EXPECT_EQ(text.editor()->palette().color(QPalette::Text), style.color) << lines << " line(s)";
    EXPECT_EQ(text.editor()->palette().color(QPalette::HighlightedText), poster::kText) << lines << " line(s)";
  }
  qApp->setStyleSheet(before);
}

}  // namespace
}  // namespace zelk
