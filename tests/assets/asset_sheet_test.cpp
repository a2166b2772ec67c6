// The asset sheet's two arrangements and its header's subtitle line.
#include "features/assets/presentation/asset_sheet.h"
#include "support/async/blocking_wait.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;

// Builds an AssetSheet from plain boxes of known minimum height, shows it at a given width and
// lets pending events run, so that the layout has settled before a test measures it. Tests then
// compare rectangles from at(), which are in the coordinates of the sheet's content widget and so
// do not depend on scrolling. The destructor deletes the sheet alone, and the pointers to the
// boxes are meant for use only while the sheet lives.
struct ShownSheet {
  ShownSheet(int width, int cards) {
    primary = box(300);
    // The parameter, a count, hides the member of the same name, so the vector has to be reached
    // through this.
    for (int i = 0; i < cards; ++i) this->cards.push_back(box(120));
    sheet = new AssetSheet(box(60), primary, this->cards);
    sheet->resize(width, 2000);
    sheet->show();
    drainEvents();
  }
  ~ShownSheet() { delete sheet; }
  static QWidget* box(int height) {
    auto* widget = new QWidget;
    widget->setMinimumHeight(height);
    return widget;
  }
  QRect at(QWidget* widget) const { return QRect(widget->mapTo(sheet->widget(), QPoint(0, 0)), widget->size()); }

  QWidget* primary;
  std::vector<QWidget*> cards;
  AssetSheet* sheet;
};

TEST(AssetSheet, BesideFromAWidthOf1000AndStackedBelow) {
  // The two widths sit on either side of the limit: 1000 itself is already wide, 999 is not.
  const struct {
    int width;
    bool wide;
  } cases[] = {{1000, true}, {999, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ShownSheet shown(c.width, 2);
    EXPECT_EQ(shown.sheet->isWide(), c.wide);
    const QRect primary = shown.at(shown.primary);
    const QRect first = shown.at(shown.cards[0]);
    if (c.wide) {
      EXPECT_EQ(first.top(), primary.top());
      // QRect::right() is the last column inside the rectangle, so a greater left edge means that
      // the two do not overlap.
      EXPECT_GT(first.left(), primary.right());
    } else {
      // QRect::bottom() is top + height - 1, hence the + 1. A primary box from 0 with a height of
      // 300 ends at 299, and the card starts at 300 plus the gap.
      EXPECT_EQ(first.top(), primary.bottom() + 1 + AssetSheet::kGap);
      EXPECT_EQ(first.width(), primary.width());
    }
  }
}

TEST(AssetSheet, CardsGoInPairsAndNoCardsLeaveTheRightPartEmpty) {
  ShownSheet three(1200, 3);
  const QRect a = three.at(three.cards[0]);
  const QRect b = three.at(three.cards[1]);
  const QRect c = three.at(three.cards[2]);
  EXPECT_EQ(a.top(), b.top());
  EXPECT_EQ(b.left(), a.right() + 1 + AssetSheet::kGap);
  EXPECT_GT(c.top(), a.bottom());
  EXPECT_EQ(c.left(), a.left());
  EXPECT_EQ(c.right(), b.right()) << "an odd last card at full width";
  // The width left for both parts once 32 and one gap are taken off. The primary part gets 4 of 11
  // shares, with 2 pixels allowed for rounding.
  const double parts = 1200 - 32 - AssetSheet::kGap;
  EXPECT_NEAR(three.at(three.primary).width(), parts * 4 / 11, 2);

  // Without cards the primary part must keep its share and not spread over the free space.
  ShownSheet none(1200, 0);
  EXPECT_NEAR(none.at(none.primary).width(), parts * 4 / 11, 2);
}

TEST(AssetSheetHeader, TheDotStandsOnlyBeforeAnExtraText) {
  EXPECT_EQ(AssetSheetHeader::subtitleLine(QStringLiteral("Item"), QString()), QStringLiteral("Item"));
  EXPECT_EQ(AssetSheetHeader::subtitleLine(QStringLiteral("Item"), QStringLiteral("A lamp")),
            QStringLiteral("Item  \u00B7  A lamp"));
  // The same rule seen through a real header: an empty extra text leaves the label with the kind
  // alone.
  AssetSheetHeader header(QStringLiteral("asset_category"), QStringLiteral("Lantern"), QStringLiteral("Item"),
                          QString());
  EXPECT_EQ(header.findChild<QLabel*>(QStringLiteral("asset-sheet-header-subtitle"))->text(), QStringLiteral("Item"));
}

}  // namespace
}  // namespace zelk
