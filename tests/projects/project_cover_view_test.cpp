// A project card's cover reads its thumbnail inside the package only: a
// stored relative path that climbs out of the package shows the fallback,
// however real the file it names.
#include "core/domain/project_model.h"
#include "features/projects/presentation/project_cover_view.h"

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
    const ProjectCoverView cover{ProjectModel(fields)};
    EXPECT_EQ(cover.showsImage(), c.shown);
  }
  // An absolute path is a cover the user picked elsewhere and is read.
  ProjectModel::Fields picked;
  picked.id = QStringLiteral("picked");
  picked.name = QStringLiteral("Picked");
  picked.localPath = package;
  picked.thumbnailPath = root.filePath(QStringLiteral("outside.png"));
  EXPECT_TRUE(ProjectCoverView{ProjectModel(picked)}.showsImage());
}

}  // namespace
}  // namespace zelk
