// A project's pictures after "Move Project": the importers stored each
// copy's full path, the files moved with the package, and every screen that
// shows them finds them in the package's new place while the rows keep the
// form they were written in.
#include "core/images/cover_image_view.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "features/bible/application/bible_image_importer.h"
#include "features/character/application/character_providers.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/projects/application/project_overview_providers.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "projects/overview_seed.h"
#include "projects/project_controller_fixture.h"
#include "projects/screen_window.h"
#include "support/async/wait_until.h"

#include <QFileInfo>
#include <QImage>

namespace zelk::testing {
namespace {

// Adds a window and picture helpers to the project store fixture. The window is a member here, so
// it is destroyed before the container in the base class that the poster reads from.
class MovedPicturesTest : public ProjectStoreTest {
 protected:
  // Runs the events that opening has queued before it returns, so the caller starts from a settled
  // state. The test calls it twice, once at the old place and once at the new.
  std::shared_ptr<ProjectSession> openProject(const QString& id) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(id));
    drainEvents();
    return session;
  }
  QString picture(const QString& name, Qt::GlobalColor colour) {
    const QString path = folder(QStringLiteral("Pictures")) + QLatin1Char('/') + name;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // Searches the window and the poster's page, which a graphics view shows.
  CoverImageView* pictureOf(const QString& cell) {
    const QString name = cell + QStringLiteral("-picture");
    // Goes through each poster in the window and returns the first match. Null means the cell is
    // not built yet, so callers poll.
    for (BlueprintPoster* poster : screen.window.findChildren<BlueprintPoster*>()) {
      if (auto* found = poster->stack()->findChild<CoverImageView*>(name)) return found;
    }
    return nullptr;
  }

  ScreenWindow screen;
};

TEST_F(MovedPicturesTest, EveryPictureShowsFromThePackagesNewPlace) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  std::shared_ptr<ProjectSession> session = openProject(demo.id());
  OverviewSeed seed(session->database(), demo.id());
  // The numbers order the cast: Ilse with 1 comes before Wren with 2, which the overview checks by
  // index further down.
  const QString ilse = seed.character(QStringLiteral("Ilse Varn"), 1);
  const QString wren = seed.character(QStringLiteral("Wren"), 2);
  const QString lantern = seed.asset(AssetType::prop);
  const QString guild = seed.faction(QStringLiteral("Salt Guild"));
  // Written straight to the table with the fixed id e1, which the importer and the era card below
  // then use to name the row.
  session->database().execute(
      QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, order_index) VALUES ('e1', ?, 'Age 1', 1)"),
      {demo.id()});

  const auto now = [this] { return clock.nowUtc().microsecondsSinceEpoch(); };
  AssetThumbnailImporter thumbnails(session, now);
  // The order matters: Ilse, Wren, lantern, guild, age. The list of expected paths is built in the
  // same order, and the checks below address it by index 0 to 4.
  QStringList stored{
      blockingWait(thumbnails.importFromFile(ilse, picture(QStringLiteral("ilse.png"), Qt::darkRed))),
      blockingWait(thumbnails.importFromFile(wren, picture(QStringLiteral("wren.png"), Qt::darkBlue))),
      blockingWait(thumbnails.importFromFile(lantern, picture(QStringLiteral("lantern.png"), Qt::darkYellow))),
      blockingWait(FactionImageImporter(session, now).importFromFile(guild, picture(QStringLiteral("guild.png"), Qt::darkGreen))),
      blockingWait(TimelineEraImageImporter(session, now).importFromFile(QStringLiteral("e1"),
                                                                          picture(QStringLiteral("age.png"), Qt::gray))),
  };
  // The test rests on full paths below the project's old folder being stored. If the importers
  // stored anything else, finding the pictures after the move would prove nothing.
  for (const QString& path : stored) ASSERT_TRUE(path.startsWith(demo.localPath() + QStringLiteral("/assets/")));
  // Lets go of this handle to the session at the old place; a new one is opened after the move.
  session.reset();

  const QString moved = blockingWait(controller()->moveProject(folder(QStringLiteral("Elsewhere")), demo.id()));
  for (const QString& path : stored) ASSERT_FALSE(QFile::exists(path));
  QStringList expected;
  for (const QString& path : stored) {
    // Swaps the old project folder for the new one and keeps the rest. With /a/Demo moved to
    // /b/Demo, /a/Demo/assets/x.png loses its first 7 characters and becomes /b/Demo/assets/x.png.
    expected << moved + path.mid(demo.localPath().size());
    ASSERT_TRUE(QFileInfo(expected.last()).isFile());
  }
  session = openProject(demo.id());
  // UNION ALL keeps duplicates, so a path stored twice would show up as an extra row. The query
  // sets no order, so both lists are sorted before they are compared.
  const auto rows = session->database().query(QStringLiteral(
      "SELECT thumbnail_path FROM assets WHERE thumbnail_path IS NOT NULL UNION ALL "
      "SELECT image_path FROM factions UNION ALL SELECT image_path FROM timeline_eras"));
  QStringList kept;
  for (const auto& row : rows) kept << row.at(0).text();
  kept.sort();
  QStringList written = stored;
  written.sort();
  EXPECT_EQ(kept, written) << "the stored form is unchanged";

  // What each screen reads.
  const auto future = [this](const auto& provider) { return blockingWait(container->future(provider)); };
  // The rows still hold the old paths, as just checked, so these results can only come from
  // mapping a path to the new place when it is read.
  EXPECT_EQ(future(characterPortraitProvider(ilse)), expected[0]);
  EXPECT_EQ(future(characterPortraitProvider(wren)), expected[1]);
  EXPECT_EQ(future(assetThumbnailProvider(lantern)), expected[2]);
  EXPECT_EQ(blockingWait(FactionImageCard::read(session, guild)), expected[3]);
  EXPECT_EQ(blockingWait(TimelineEraImageCard::read(session, QStringLiteral("e1"))), expected[4]);
  const ProjectOverviewData overview = future(projectOverviewDataProvider(demo.id()));
  // Stops here if the counts are wrong, since the lines below index into both lists.
  ASSERT_EQ(overview.characters.size(), 2U);
  ASSERT_EQ(overview.factions.size(), 1U);
  EXPECT_EQ(overview.characters[0].imagePath, expected[0]);
  EXPECT_EQ(overview.characters[1].imagePath, expected[1]);
  EXPECT_EQ(overview.factions[0].imagePath, expected[3]);

  // The overview itself shows each picture, not the person icon.
  auto* poster = screen.show(new ProjectOverviewPoster(*container));
  ASSERT_TRUE(waitUntil([poster] { return poster->poster() != nullptr; }));
  // Covers the pictures of the cast and the faction. The lantern and the era were checked through
  // their own readers above.
  for (const QString& cell : {QStringLiteral("overview-cast-") + ilse, QStringLiteral("overview-cast-") + wren,
                              QStringLiteral("overview-faction-") + guild}) {
    SCOPED_TRACE(cell.toStdString());
    // Must be an ASSERT: the next wait uses the view without checking for null. The view exists
    // before its picture has been loaded, hence two waits.
    ASSERT_TRUE(waitUntil([&] { return pictureOf(cell) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return pictureOf(cell)->showsImage(); }))
        << "failed to read: " << pictureOf(cell)->failedToRead();
  }
}

}  // namespace
}  // namespace zelk::testing
