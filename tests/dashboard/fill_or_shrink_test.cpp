// The stack fills its height exactly: a short stack stretches its last child,
// a tall one is drawn smaller, centred across, and still takes clicks where
// each child is drawn.
#include "shared/widgets/fill_or_shrink.h"
#include "support/async/blocking_wait.h"

#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace zelk {
namespace {

// A child of a chosen natural height that paints itself in one colour.
class Block final : public QWidget {
 public:
  Block(int height, QColor color = Qt::red) : m_height(height), m_color(color) {}
  QSize sizeHint() const override { return {10, m_height}; }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

 private:
  int m_height;
  QColor m_color;
};

struct StackCase {
  const char* name;
  std::vector<int> heights;
  double gap;
  int boxHeight;
  double scale;
  // Top and height of each child, unscaled.
  std::vector<std::pair<int, int>> placed;
};

class FillOrShrinkTest : public ::testing::TestWithParam<StackCase> {};

TEST_P(FillOrShrinkTest, PlacesAndScalesTheStack) {
  const StackCase& c = GetParam();
  FillOrShrink view(c.gap);
  std::vector<QWidget*> blocks;
  for (int height : c.heights) {
    blocks.push_back(new Block(height));
    view.addChild(blocks.back());
  }
  view.resize(400, c.boxHeight);
  view.show();
  testing::drainEvents();

  EXPECT_DOUBLE_EQ(view.scaleFactor(), c.scale);
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(blocks[index]->geometry(), QRect(0, c.placed[index].first, 400, c.placed[index].second));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, FillOrShrinkTest,
    ::testing::Values(
        StackCase{"ExactFit", {100, 100}, 20, 220, 1.0, {{0, 100}, {120, 100}}},
        StackCase{"ShortStackStretchesOnlyTheLast", {50, 60, 70}, 10, 400, 1.0, {{0, 50}, {60, 60}, {130, 270}}},
        StackCase{"TwiceTooTallHalves", {200, 180}, 20, 200, 0.5, {{0, 200}, {220, 180}}},
        StackCase{"SingleChildFills", {80}, 30, 300, 1.0, {{0, 300}}},
        StackCase{"SingleChildShrinksWithoutGap", {600}, 30, 300, 0.5, {{0, 600}}},
        StackCase{"NoGapChildrenTouch", {40, 40}, 0, 100, 1.0, {{0, 40}, {40, 60}}}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

TEST(FillOrShrink, ShrunkenStackIsDrawnAtHalfSizeCentredFromTheTop) {
  FillOrShrink view(0);
  view.addChild(new Block(400, Qt::red));
  view.addChild(new Block(400, Qt::blue));
  view.resize(400, 400);
  view.show();
  testing::drainEvents();
  ASSERT_DOUBLE_EQ(view.scaleFactor(), 0.5);

  const QImage picture = view.grab().toImage();
  // A quarter of the width stays empty on each side; red fills the top
  // 200 pixels of the middle half, blue the next 200.
  EXPECT_EQ(picture.pixelColor(200, 100), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(200, 300), QColor(Qt::blue));
  EXPECT_EQ(picture.pixelColor(105, 100), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(295, 300), QColor(Qt::blue));
  EXPECT_NE(picture.pixelColor(95, 100), QColor(Qt::red));
  EXPECT_NE(picture.pixelColor(305, 300), QColor(Qt::blue));
}

TEST(FillOrShrink, ClickOnAShrunkenChildReachesThatChild) {
  FillOrShrink view(0);
  auto* first = new QPushButton(QStringLiteral("first"));
  first->setMinimumHeight(300);
  auto* second = new QPushButton(QStringLiteral("second"));
  second->setMinimumHeight(300);
  view.addChild(first);
  view.addChild(second);
  view.resize(400, 300);
  view.show();
  testing::drainEvents();
  ASSERT_DOUBLE_EQ(view.scaleFactor(), 0.5);

  QSignalSpy firstClicks(first, &QPushButton::clicked);
  QSignalSpy secondClicks(second, &QPushButton::clicked);
  // Drawn at half size, both buttons span x 100 to 300; the first covers y 0
  // to 150, the second 150 to 300.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(200, 220));
  EXPECT_EQ(secondClicks.count(), 1);
  EXPECT_EQ(firstClicks.count(), 0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(200, 60));
  EXPECT_EQ(firstClicks.count(), 1);
  // Beside the drawn stack nothing is hit, though the unscaled first button
  // would cover that point.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(40, 60));
  EXPECT_EQ(firstClicks.count(), 1);
  EXPECT_EQ(secondClicks.count(), 1);
}

TEST(FillOrShrink, GrowingChildMakesTheStackShrinkAndNoChildrenDrawNothing) {
  FillOrShrink empty(12);
  empty.resize(300, 300);
  empty.show();
  testing::drainEvents();
  EXPECT_DOUBLE_EQ(empty.scaleFactor(), 1.0);

  FillOrShrink view(0);
  auto* block = new QPushButton(QStringLiteral("grows"));
  block->setMinimumHeight(100);
  view.addChild(block);
  view.resize(300, 300);
  view.show();
  testing::drainEvents();
  EXPECT_DOUBLE_EQ(view.scaleFactor(), 1.0);
  EXPECT_EQ(block->height(), 300);
  block->setMinimumHeight(600);
  testing::drainEvents();
  EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.5);
}

// The dashboard header's box: never stretched, never enlarged, placed and
// shrunk towards its anchor (centre left).
TEST(FillOrShrink, FitBoxPlacesAShortChildAndShrinksATallOneTowardsItsAnchor) {
  auto* shortChild = new Block(30);
  std::unique_ptr<FillOrShrink> fitting(FillOrShrink::fitBox(shortChild, Qt::AlignVCenter | Qt::AlignLeft));
  fitting->resize(400, 48);
  fitting->show();
  testing::drainEvents();
  EXPECT_DOUBLE_EQ(fitting->scaleFactor(), 1.0);
  EXPECT_EQ(shortChild->geometry(), QRect(0, 9, 400, 30));

  std::unique_ptr<FillOrShrink> shrinking(FillOrShrink::fitBox(new Block(96), Qt::AlignVCenter | Qt::AlignLeft));
  shrinking->resize(400, 48);
  shrinking->show();
  testing::drainEvents();
  ASSERT_DOUBLE_EQ(shrinking->scaleFactor(), 0.5);
  const QImage picture = shrinking->grab().toImage();
  // Half size, kept at the left edge: the left 200 pixels are the child.
  EXPECT_EQ(picture.pixelColor(10, 24), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(190, 40), QColor(Qt::red));
  EXPECT_NE(picture.pixelColor(210, 24), QColor(Qt::red));
}

}  // namespace
}  // namespace zelk
