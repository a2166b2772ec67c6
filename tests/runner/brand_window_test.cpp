// The brand window as drawn offscreen: its colours, where things are, and
// the program's icon when the logo file is missing. Pictures are kept in
// /tmp for a look.
#include "brand_window.h"
#include "runner_entry.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// These tests check the layout numbers of the brand window and then the pixels of a window painted
// offscreen. grab() turns a window into an image, isBackground() and drawnPixels() measure how
// much of an area was painted, and BrandWindowLayout supplies the areas to measure. Text and logo
// are therefore checked by amount of ink and by a few exact colours, not against a stored picture.
const QString kLogo = QStringLiteral(ZELK_SOURCE_LOGO);

// One fixed format makes pixel() and the whole-image comparison independent of the format the
// pixmap comes in.
QImage grab(BrandWindow& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The mask drops the alpha byte, so that only red, green and blue decide.
bool isBackground(QRgb pixel) { return (pixel & 0xFFFFFF) == (BrandWindow::kBackground & 0xFFFFFF); }

// Pixels within `rect` that differ from the background.
int drawnPixels(const QImage& image, const QRect& rect) {
  int count = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <=. A rectangle at y
  // 0 with height 34 covers rows 0 to 33.
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) count += isBackground(image.pixel(x, y)) ? 0 : 1;
  }
  return count;
}

TEST(BrandWindow, LaysItsPartsOutForItsWidth) {
  const BrandWindowLayout layout = BrandWindowLayout::forClientWidth(520);
  // The logo is centred: (520 - 104) / 2 = 208. The rule runs from 224 to 296, equally far from
  // both edges, and the text bands leave 20 pixels on either side.
  EXPECT_EQ(layout.logo, QRect(208, 34, 104, 104));
  EXPECT_EQ(layout.accentRule, QLine(224, 236, 296, 236));
  EXPECT_EQ(layout.title, QRect(QPoint(20, 150), QPoint(499, 189)));
  EXPECT_EQ(layout.subtitle, QRect(QPoint(20, 190), QPoint(499, 219)));
  EXPECT_EQ(layout.status, QRect(QPoint(20, 246), QPoint(499, 281)));
  // Odd widths divide as integers.
  EXPECT_EQ(BrandWindowLayout::forClientWidth(521).logo.x(), 208);
  EXPECT_EQ(BrandWindowLayout::forClientWidth(521).accentRule, QLine(224, 236, 296, 236));
}

TEST(BrandWindow, DrawsLogoTextAndRuleOnItsBackground) {
  BrandWindow window(kLogo);
  ASSERT_TRUE(window.showsLogoFile());
  EXPECT_EQ(window.size(), QSize(520, 320));
  EXPECT_EQ(window.objectName(), QStringLiteral("brandWindow"));
  const QImage image = grab(window);
  image.save(QDir::tempPath() + QStringLiteral("/runner_brand_window.png"));
  ASSERT_EQ(image.size(), QSize(520, 320));

  for (const QPoint corner : {QPoint(0, 0), QPoint(519, 0), QPoint(0, 319), QPoint(519, 319), QPoint(10, 300)}) {
    EXPECT_TRUE(isBackground(image.pixel(corner))) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(image.pixel(260, 236) & 0xFFFFFF, BrandWindow::kAccentColour & 0xFFFFFF);
  EXPECT_EQ(image.pixel(224, 236) & 0xFFFFFF, BrandWindow::kAccentColour & 0xFFFFFF);
  // The rule ends at 224 and 296, so 220 and 300 lie four pixels outside it.
  EXPECT_TRUE(isBackground(image.pixel(220, 236)));
  EXPECT_TRUE(isBackground(image.pixel(300, 236)));

  const BrandWindowLayout layout = BrandWindowLayout::forClientWidth(520);
  // At least a quarter of the logo's square must be painted: 10816 / 4 = 2704 pixels.
  EXPECT_GT(drawnPixels(image, layout.logo), 104 * 104 / 4);
  EXPECT_EQ(drawnPixels(image, QRect(0, 0, 520, 34)), 0);
  for (const QRect& band : {layout.title, layout.subtitle, layout.status}) {
    EXPECT_GT(drawnPixels(image, band), 50);
    // Centred: as much ink left of the middle as right of it, roughly.
    const int left = drawnPixels(image, QRect(band.left(), band.top(), band.width() / 2, band.height()));
    const int right = drawnPixels(image, QRect(band.center().x(), band.top(), band.width() / 2, band.height()));
    // The tolerance is a fifth of the band's ink: counts of 300 and 200 differ by 100, which is
    // just allowed.
    EXPECT_NEAR(left, right, (left + right) / 5);
  }
  // The title is the brightest text.
  bool titleColourFound = false;
  for (int x = layout.title.left(); x <= layout.title.right() && !titleColourFound; ++x) {
    for (int y = layout.title.top(); y <= layout.title.bottom(); ++y) {
      // Smoothed glyph edges blend with the background, so one pixel of the exact colour is
      // enough.
      if ((image.pixel(x, y) & 0xFFFFFF) == (BrandWindow::kTitleColour & 0xFFFFFF)) titleColourFound = true;
    }
  }
  EXPECT_TRUE(titleColourFound);
}

TEST(BrandWindow, DrawsTheProgramsIconWhenTheLogoFileIsMissing) {
  QTemporaryDir data;
  const QString missing = QString::fromStdString(brandLogoPath(data.path().toStdString()));
  EXPECT_TRUE(missing.endsWith(QStringLiteral("/app_assets/assets/logos/zelk_talvenor_logo.png")));

  QFile damaged(data.filePath(QStringLiteral("damaged.png")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // The file opens and begins with the PNG signature, but what follows is no image, so this case
  // fails at decoding and not at finding the file.
  damaged.write("\x89PNG\r\n\x1a\nnot really");
  damaged.close();

  const BrandWindowLayout layout = BrandWindowLayout::forClientWidth(520);
  for (const QString& path : {missing, damaged.fileName()}) {
    BrandWindow window(path);
    EXPECT_FALSE(window.showsLogoFile());
    const QImage first = grab(window);
    first.save(QDir::tempPath() + QStringLiteral("/runner_brand_window_icon.png"));
    EXPECT_GT(drawnPixels(first, layout.logo), 104 * 104 / 4) << path.toStdString();
    // Every later paint draws it again.
    EXPECT_EQ(grab(window), first);
  }
}

}  // namespace
}  // namespace zelk
