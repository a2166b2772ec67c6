// A picked picture copied into the open package on a slow disk, every flush
// held half a second: the folder the first picture makes, the copy and its
// name are all flushed on workers, so the window's thread, which runs the
// import, waits for none of them.
#include "assets_fixture.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "features/bible/application/bible_image_importer.h"
#include "features/character/data/character_reference_binder.h"
#include "features/poster/application/asset_poster_store.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"

#include <functional>

namespace zelk::testing {
namespace {

// Runs five picture importers in turn against a disk with slow flushes and checks that this
// thread, which drives them, flushed nothing itself. The rows they refer to are seeded first; then
// each import must make its own folder, put the copy there and return where it is. A slow disk is
// set up for each import and lifted at the end of its round, so the flushes of one are not counted
// for the next.
class PictureImportFlushTest : public AssetsProjectTest {
 protected:
  std::int64_t micros() const { return pictureClock.nowUtc().microsecondsSinceEpoch(); }
};

TEST_F(PictureImportFlushTest, EachImporterMakesItsFolderAndCopyWithNoFlushOnTheWindowsThread) {
  asset(QStringLiteral("a1"), QStringLiteral("Lantern"), QStringLiteral("prop"));
  ProjectDatabase& database = session->database();
  database.execute(QStringLiteral("INSERT INTO factions (asset_id, project_id, name, description, ideology, status, "
                                  "headquarters) VALUES ('f1', ?, 'Salt Guild', 'd', 'i', 's', 'h')"),
                   {projectId()});
  database.execute(QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, description, order_index, "
                                  "start_label) VALUES ('e1', ?, 'Dawn', 'd', 4, 'Year 0')"),
                   {projectId()});
  database.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c1', ?, 'Ada')"),
                   {projectId()});
  const auto now = [this] { return micros(); };
  // The stores are built here, ahead of the loop, so whatever their construction does falls
  // outside the slow disk.
  AssetPosterStore posters(package->assetsDirectory(), now);
  CharacterReferenceBinder binder(database, package->assetsDirectory(), pictureClock);

  // The lambdas hold references to locals of this test, which is sound because each task is waited
  // for inside the loop.
  const struct {
    const char* name;
    const char* folder;  // below the assets folder, made by the import
    std::function<QCoro::Task<QString>(const QString& source)> import;
  } importers[] = {
      {"a faction's banner", "faction_images",
       [&](const QString& source) { return FactionImageImporter(session, now).importFromFile("f1", source); }},
      {"an era's picture", "era_images",
       [&](const QString& source) { return TimelineEraImageImporter(session, now).importFromFile("e1", source); }},
      {"an asset's thumbnail", "asset_thumbnails",
       [&](const QString& source) { return assetThumbnailImporter(*container)->importFromFile("a1", source); }},
      {"a poster's image", "asset_posters/a1",
       [&](const QString& source) { return posters.importImage("a1", "hero", source); }},
      {"a character's reference", "character_references",
       [&](const QString& source) { return binder.bind("c1", "face", source); }},
  };
  for (const auto& importer : importers) {
    SCOPED_TRACE(importer.name);
    const QString folder = package->assetsDirectory() + QLatin1Char('/') + QLatin1String(importer.folder);
    // If the folder were there already, making it would cost no flush and that part would go
    // untested.
    ASSERT_FALSE(QFileInfo::exists(folder));
    // Written before the slow disk starts, so that the test's own file is not among the flushes it
    // lists.
    const QString source = picture(QStringLiteral("picked.png"));
    SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
    const QString copy = blockingWait(importer.import(source));
    EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
    // The importers differ in what they return: some give a path, others a bare file name. A
    // result with a slash is used as it stands; "x.png" becomes the folder, a slash and "x.png".
    const QString copied = copy.contains(QLatin1Char('/')) ? copy : folder + QLatin1Char('/') + copy;
    // The path must be the folder itself, so a copy placed in a subfolder fails.
    EXPECT_EQ(QFileInfo(copied).path(), folder);
    EXPECT_EQ(readTextFile(copied), readTextFile(source));
    // The fake clock stands still, so this gives the next import a time of its own.
    pictureClock.advanceMicroseconds(1);
  }
}

}  // namespace
}  // namespace zelk::testing
