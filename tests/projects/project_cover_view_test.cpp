// A project card's cover reads its thumbnail inside the package only: a
// stored relative path that climbs out of the package shows the fallback,
// however real the file it names. The image is decoded off the UI thread at
// the size drawn.
#include "core/domain/project_model.h"
#include "core/images/cover_image_cache.h"
#include "features/projects/presentation/project_cover_view.h"
#include "support/async/wait_until.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(ProjectCoverView, ReadsRelativeThumbnailsOnlyInsideThePackage) {
  QTemporaryDir root;
  const QString package = root.filePath(QStringLiteral("book.zelkproject"));
  ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/covers")));
  QImage image(8, 12, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(package + QStringLiteral("/covers/front.png")));
  ASSERT_TRUE(image.save(root.filePath(QStringLiteral("outside.png"))));

  const struct {
    const char* stored;
    bool shown;
  } cases[] = {
      {"covers/front.png", true},
      {"../outside.png", false},
      {"covers/../../outside.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ProjectModel::Fields fields;
    fields.id = QStringLiteral("book");
    fields.name = QStringLiteral("Book");
    fields.localPath = package;
    fields.thumbnailPath = QString::fromUtf8(c.stored);
    ProjectCoverView cover{ProjectModel(fields)};
    cover.resize(120, 80);
    cover.show();
    if (c.shown) {
      EXPECT_TRUE(testing::waitUntil([&] { return cover.showsImage(); }));
    } else {
      testing::drainEvents();
      EXPECT_FALSE(cover.showsImage());
    }
  }
  // An absolute path is a cover the user picked elsewhere and is read.
  ProjectModel::Fields picked;
  picked.id = QStringLiteral("picked");
  picked.name = QStringLiteral("Picked");
  picked.localPath = package;
  picked.thumbnailPath = root.filePath(QStringLiteral("outside.png"));
  ProjectCoverView cover{ProjectModel(picked)};
  cover.resize(120, 80);
  cover.show();
  EXPECT_TRUE(testing::waitUntil([&] { return cover.showsImage(); }));
}

TEST(ProjectCoverView, ALargeCoverIsDecodedOffTheUiThreadAtTheDrawnSize) {
  QTemporaryDir root;
  CoverImageCache::instance().clear();
  // 7000 × 4500 pixels: 126 MB decoded whole; one bit per pixel on disk.
  const QString file = root.filePath(QStringLiteral("wide.png"));
  QImage image(7000, 4500, QImage::Format_Mono);
  image.fill(1);
  ASSERT_TRUE(image.save(file));
  ProjectModel::Fields fields;
  fields.id = QStringLiteral("wide");
  fields.name = QStringLiteral("Wide");
  fields.localPath = root.path();
  fields.thumbnailPath = file;

  ProjectCoverView cover{ProjectModel(fields)};
  // Building the card decodes nothing; the icon shows until the image comes.
  EXPECT_FALSE(cover.showsImage());
  cover.resize(300, 180);
  cover.show();
  EXPECT_FALSE(cover.showsImage());
  ASSERT_TRUE(testing::waitUntil([&] { return cover.showsImage(); }));
  const QSize box = CoverImageCache::boxFor(cover.size(), cover.devicePixelRatioF());
  const std::optional<QImage> decoded = CoverImageCache::instance().cached(file, box);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width(), box.width());
  EXPECT_GE(decoded->height(), box.height());
  EXPECT_LT(decoded->height(), box.height() + 64);
}

}  // namespace
}  // namespace zelk
