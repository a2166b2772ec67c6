// A view that keeps its picture as drawn shows what a view drawing its image
// directly shows, at the device size it is drawn at and again at another.
#include "core/images/cover_image_cache.h"
#include "core/images/cover_image_view.h"
#include "support/async/wait_until.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zelk {
namespace {

using testing::waitUntil;

// A picture with detail in both directions, so that a picture drawn off by a
// pixel, unsmoothed or without its rounded corners differs.
void writePhotograph(const QString& path) {
  QImage image(900, 600, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x / 9 + y / 9) % 2) * 200 + 20));
    }
  }
  ASSERT_TRUE(image.save(path, "PNG"));
}

// `view` drawn onto a ground through a scale and an offset of a fraction of
// a pixel, as inside a poster sheet fitted to its window.
QImage drawnAt(QWidget& view, double scale) {
  QImage out(260, 200, QImage::Format_ARGB32_Premultiplied);
  out.fill(QColor(40, 30, 70));
  QPainter painter(&out);
  painter.translate(7.3, 5.6);
  painter.scale(scale, scale);
  view.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
  return out;
}

int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

TEST(CoverImageView, AKeptPictureShowsWhatTheImageDrawnDirectlyShowsAtEachScale) {
  QTemporaryDir dir;
  const QString file = dir.filePath("photograph.png");
  writePhotograph(file);
  CoverImageCache::instance().clear();
  const struct {
    const char* name;
    CoverImageView::Look look;
  } cases[] = {
      {"rounded cover", {.radius = 6}},
      {"contained with a margin", {.fit = ImageFit::contain, .margin = 9}},
      {"half transparent", {.radius = 3, .opacity = 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoverImageView::Look keeping = c.look;
    keeping.keepsDrawn = true;
    auto direct = std::make_unique<CoverImageView>(file, c.look);
    auto kept = std::make_unique<CoverImageView>(file, keeping);
    for (CoverImageView* view : {direct.get(), kept.get()}) {
      view->resize(150, 110);
      view->show();
    }
    ASSERT_TRUE(waitUntil([&] { return direct->showsImage() && kept->showsImage(); }));
    // Hidden again, the views are drawn only where the test draws them.
    direct->hide();
    kept->hide();
    for (const double scale : {1.37, 1.41, 0.83}) {
      SCOPED_TRACE(scale);
      // The first drawing at a scale asks for the picture; the next one
      // draws it.
      drawnAt(*kept, scale);
      ASSERT_TRUE(waitUntil([&] { return !kept->isDrawing(); }));
      const QImage expected = drawnAt(*direct, scale);
      const QImage shown = drawnAt(*kept, scale);
      EXPECT_FALSE(kept->isDrawing()) << "the picture drawn does not fit the scale it was made for";
      EXPECT_LE(largestDifference(expected, shown), 2);
    }
  }
}

}  // namespace
}  // namespace zelk
