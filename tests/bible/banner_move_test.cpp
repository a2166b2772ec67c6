// A faction's banner after the project was moved with the project
// controller: the row keeps the old full path, and the banner is found in
// the package's new place.
#include "database/project/project_database.h"
#include "features/bible/data/bible_repositories.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/bible/presentation/world_poster_images.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "project_store/persistence/project_session.h"
#include "projects/project_controller_fixture.h"
#include "support/async/wait_until.h"

#include <QImage>

namespace zelk::testing {
namespace {

// Opens projects through the container's own session provider and supplies a real picture to
// import.
class BannerMoveTest : public ProjectStoreTest {
 protected:
  std::shared_ptr<ProjectSession> openProject(const QString& id) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(id));
  }
  // The picture lies outside the package, so the import has to copy it; its suffix makes QImage
  // write a PNG.
  QString flag() {
    const QString path = folder(QStringLiteral("Pictures")) + QStringLiteral("/flag.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    image.save(path);
    return path;
  }
};

TEST_F(BannerMoveTest, TheBannerShowsAgainAfterTheProjectMoved) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  std::shared_ptr<ProjectSession> session = openProject(demo.id());
  // The import refuses an unknown faction, so the row has to exist first.
  session->database().execute(
      QStringLiteral("INSERT INTO factions (asset_id, project_id, name) VALUES ('f1', ?, 'Salt Guild')"), {demo.id()});
  const QString before = blockingWait(
      WorldPosterImageOperations::faction(*container).import(session, QStringLiteral("f1"), flag()));
  ASSERT_TRUE(before.startsWith(demo.localPath() + QStringLiteral("/assets/faction_images/f1_")));
  // Lets go of this test's hold on the session before the package is moved.
  session.reset();

  const QString moved = blockingWait(controller()->moveProject(folder(QStringLiteral("Elsewhere")), demo.id()));
  // If the old file were still there, the stored path would resolve by itself and the lookup in
  // the new place would go untested.
  ASSERT_FALSE(QFile::exists(before));
  session = openProject(demo.id());
  EXPECT_EQ(FactionRepository(session->database()).get(QStringLiteral("f1"))->imagePath, before)
      << "the stored form is unchanged";

  const WorldPosterImageOperations images = WorldPosterImageOperations::faction(*container);
  WorldPosterImageSlot banner(*container, nullptr, QStringLiteral("faction-banner"), QStringLiteral("Banner image"),
                              QStringLiteral("f1"), images.read, images.import);
  // The file name is kept and the folder above it changes.
  const QString after = moved + QStringLiteral("/assets/faction_images/") + QFileInfo(before).fileName();
  // The slot reads its picture asynchronously, so the path is waited for rather than checked at
  // once.
  ASSERT_TRUE(waitUntil([&] { return banner.shownPath() == after; }));
  EXPECT_EQ(banner.slot()->imagePath(), after);
}

}  // namespace
}  // namespace zelk::testing
