// The comparison screen: broken panes without pictures, the overlay slider
// and its label, its width against the body, and what each mode shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "features/references/presentation/comparison_image.h"
#include "features/references/presentation/comparison_panes.h"
#include "features/references/presentation/reference_comparison_screen.h"
#include "references/reference_test_support.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"

namespace zelk::testing {
namespace {

// Finds the button by object name, the prefix plus the key, and drains events so that the change
// of mode has taken effect before the caller looks at the panes. The ASSERT leaves this helper
// only; the calling test goes on with the failure recorded.
void pressMode(ReferenceComparisonScreen& screen, const char* key) {
  auto* button = screen.findChild<QPushButton*>(QStringLiteral("comparison-mode-") + QLatin1String(key));
  ASSERT_NE(button, nullptr) << key;
  button->click();
  drainEvents();
}

// Empty paths leave nothing to load, so the screen must be settled after one drain, without the
// waitUntil that real pictures need.
TEST(ReferenceComparisonScreenTest, WithoutLocationsBothPanesShowTheBrokenSign) {
  ReferenceComparisonScreen screen{QString(), QString()};
  screen.resize(900, 600);
  screen.show();
  drainEvents();
  EXPECT_TRUE(screen.isSettled());
  EXPECT_EQ(screen.mode(), ImageComparisonMode::sideBySide);
  EXPECT_TRUE(screen.referencePane()->isVisible());
  EXPECT_TRUE(screen.generatedPane()->isVisible());
  EXPECT_TRUE(screen.referencePane()->isBroken());
  EXPECT_TRUE(screen.generatedPane()->isBroken());
  EXPECT_EQ(screen.referencePane()->label(), QStringLiteral("REFERENCE"));
  EXPECT_EQ(screen.generatedPane()->label(), QStringLiteral("GENERATED"));
  EXPECT_FALSE(screen.slider()->isVisible());
}

// Starts from the default of 50%, moves the slider to its end and then to 30%, and takes a detour
// through both modes that hide it. Coming back must show 30%, not the default.
TEST(ReferenceComparisonScreenTest, TheOverlaySliderKeepsItsValueAcrossModes) {
  ReferenceComparisonScreen screen{QString(), QString()};
  screen.resize(900, 600);
  screen.show();
  pressMode(screen, "overlay");
  EXPECT_EQ(screen.mode(), ImageComparisonMode::overlay);
  EXPECT_TRUE(screen.layeredPane()->isVisible());
  EXPECT_TRUE(screen.slider()->isVisible());
  EXPECT_EQ(screen.sliderLabel()->text(), QStringLiteral("50% generated"));
  EXPECT_DOUBLE_EQ(screen.layeredPane()->overlay(), 0.5);

  screen.slider()->setValue(screen.slider()->maximum());
  EXPECT_EQ(screen.sliderLabel()->text(), QStringLiteral("100% generated"));
  EXPECT_DOUBLE_EQ(screen.overlay(), 1.0);
  // Taken from the slider's own maximum, so the test doesn't depend on how many steps it has.
  // Multiplying first matters in whole numbers: with a maximum of 100 this gives 30, while 3 / 10
  // on its own would be 0.
  screen.slider()->setValue(screen.slider()->maximum() * 3 / 10);

  pressMode(screen, "swipe");
  EXPECT_FALSE(screen.slider()->isVisible());
  EXPECT_EQ(screen.layeredPane()->mode(), ImageComparisonMode::swipe);
  pressMode(screen, "sideBySide");
  pressMode(screen, "overlay");
  EXPECT_TRUE(screen.slider()->isVisible());
  EXPECT_EQ(screen.sliderLabel()->text(), QStringLiteral("30% generated"));
}

TEST(ReferenceComparisonScreenTest, TheSliderIs260WideFromABodyOf700) {
  ReferenceComparisonScreen screen{QString(), QString()};
  screen.show();
  pressMode(screen, "overlay");
  // Below 700 the slider takes the body's width less 24, so 699 gives 675 and 400 gives 376. From
  // 700 on it stays at 260, however wide the body is. The rows 699 and 700 pin the exact switch.
  const struct {
    int body;
    int slider;
  } cases[] = {{699, 675}, {700, 260}, {1200, 260}, {400, 376}};
  for (const auto& c : cases) {
    screen.resize(c.body, 600);
    // The width is read only after the resize has been through the layout; before that it could
    // still be the previous row's.
    drainEvents();
    EXPECT_EQ(screen.slider()->width(), c.slider) << c.body;
  }
}

TEST(ReferenceComparisonScreenTest, OverlayAtFullOpacityShowsOnlyTheGeneratedPicture) {
  QTemporaryDir dir;
  // Each picture is one solid colour, so a single pixel tells which of the two is showing.
  const QString reference = writePicture(dir.filePath("reference.png"), Qt::red, QSize(200, 200));
  const QString generated = writePicture(dir.filePath("generated.png"), Qt::blue, QSize(200, 200));
  ReferenceComparisonScreen screen{reference, generated};
  screen.resize(800, 600);
  screen.show();
  // The pictures load in the background; a grab taken earlier could find a pane without its
  // picture.
  ASSERT_TRUE(waitUntil([&] { return screen.isSettled(); }));
  EXPECT_FALSE(screen.referencePane()->isBroken());

  pressMode(screen, "overlay");
  // Renders the pane afresh on each call, so the colour follows the slider value set just before.
  // The centre is used because it lies within both pictures.
  const auto centreColour = [&screen] {
    const QImage picture = screen.layeredPane()->grab().toImage();
    return QColor(picture.pixel(picture.width() / 2, picture.height() / 2));
  };
  screen.slider()->setValue(screen.slider()->maximum());
  EXPECT_EQ(centreColour(), QColor(Qt::blue));
  screen.slider()->setValue(0);
  EXPECT_EQ(centreColour(), QColor(Qt::red));

  // Swipe: the generated picture over the left half only.
  pressMode(screen, "swipe");
  const QImage picture = screen.layeredPane()->grab().toImage();
  const int y = picture.height() / 2;
  const int x = picture.width() / 2;
  // The samples sit 20 pixels to either side of the middle, clear of the dividing line itself. In
  // a grab 700 wide, x is 350 and the pixels read are 330 and 370.
  EXPECT_EQ(QColor(picture.pixel(x - 20, y)), QColor(Qt::blue));
  EXPECT_EQ(QColor(picture.pixel(x + 20, y)), QColor(Qt::red));
}

}  // namespace
}  // namespace zelk::testing
