// Thumbnails copied into the package and named by the asset's row: what is
// refused before anything is written, what an import leaves on disk, and
// where a stored path is shown from once the package has moved.
#include "assets_fixture.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/application/asset_thumbnail_importer.h"

namespace zelk::testing {
namespace {

class ThumbnailImportTest : public AssetsProjectTest {
 protected:
  void SetUp() override {
    AssetsProjectTest::SetUp();
    asset(QStringLiteral("a1"), QStringLiteral("Lantern"), QStringLiteral("prop"));
  }
  AssetThumbnailImporter importer() { return *assetThumbnailImporter(*container); }
  QString import(const QString& assetId, const QString& source) {
    return blockingWait(importer().importFromFile(assetId, source));
  }
  // The failure's type and text, or "" when the import worked.
  QString failureOf(const QString& assetId, const QString& source) {
    try {
      import(assetId, source);
    } catch (const ZelkException& error) {
      return error.typeName() + QStringLiteral(": ") + error.message();
    }
    return {};
  }
  // The sweep the project's open runs beside the session.
  void sweep() {
    blockingWait(AssetThumbnailImporter::removeUnnamedThumbnails(*package, session->database(), async::StopFlag()));
  }
  std::optional<QString> shown(const QString& assetId) {
    container->invalidate(assetThumbnailProvider(assetId));
    return blockingWait(container->future(assetThumbnailProvider(assetId)));
  }
};

TEST_F(ThumbnailImportTest, APictureIsCopiedAndNamedByTheRowOrRefusedBeforeAnythingIsWritten) {
  const QString photo = picture(QStringLiteral("Photo.PNG"));
  const QString expected = thumbnails() + QStringLiteral("/a1_1735689600000007.png");
  EXPECT_EQ(import(QStringLiteral("a1"), photo), expected);
  EXPECT_EQ(stored(QStringLiteral("a1")), expected);
  EXPECT_EQ(readTextFile(expected), readTextFile(photo)) << "a byte-for-byte copy";
  EXPECT_EQ(shown(QStringLiteral("a1")), expected);

  const QString missing = m_root.path() + QStringLiteral("/gone.png");
  const struct {
    const char* name;
    QString assetId;
    QString source;
    QString failure;
  } refused[] = {
      {"a bitmap", "a1", picture("scan.bmp"), "ArgumentError: Unsupported image extension: .bmp"},
      {"no extension", "a1", picture("scan"), "ArgumentError: Unsupported image extension: "},
      {"an unknown asset", "nope", photo, "StateError: Unknown asset for thumbnail import: nope"},
      {"a missing source", "a1", missing, "StateError: Source image does not exist: " + missing},
      // Ids from an imported archive must not lead the copy out of the folder.
      {"an id leaving the folder", "../../escape", photo,
       "ArgumentError: Asset id cannot name a thumbnail file: ../../escape"},
      {"an id with a backslash", "..\\escape", photo, "ArgumentError: Asset id cannot name a thumbnail file: ..\\escape"},
  };
  asset(QStringLiteral("../../escape"), QStringLiteral("Hostile"), QStringLiteral("prop"));
  asset(QStringLiteral("..\\escape"), QStringLiteral("Hostile"), QStringLiteral("prop"));
  pictureClock.advanceMicroseconds(1);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.assetId, c.source), c.failure);
    EXPECT_EQ(thumbnailFiles(), QStringList{QStringLiteral("a1_1735689600000007.png")}) << "no file made";
    EXPECT_EQ(stored(QStringLiteral("a1")), expected) << "row unchanged";
  }
}

TEST_F(ThumbnailImportTest, ASecondImportDeletesOnlyAFirstPictureOfThePackagesOwnFolder) {
  import(QStringLiteral("a1"), picture(QStringLiteral("one.png")));
  pictureClock.advanceMicroseconds(5);
  const QString second = import(QStringLiteral("a1"), picture(QStringLiteral("two.jpg")));
  EXPECT_EQ(thumbnailFiles(), QStringList{QStringLiteral("a1_1735689600000012.jpg")});

  // A picture that lay elsewhere is not ours to delete.
  const QString elsewhere = picture(QStringLiteral("elsewhere.png"));
  session->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = 'a1'"), {elsewhere});
  pictureClock.advanceMicroseconds(5);
  const QString third = import(QStringLiteral("a1"), picture(QStringLiteral("three.png")));
  EXPECT_TRUE(QFile::exists(elsewhere));
  EXPECT_TRUE(QFile::exists(second)) << "an import takes away only the picture it replaces";
  sweep();
  EXPECT_FALSE(QFile::exists(second)) << "named by no row, so swept from the package's own folder";
  EXPECT_TRUE(QFile::exists(third));
}

// A kill between the copy and the row write, or between the row write and
// the old picture's delete, leaves a picture no row names; the next open
// takes it away and leaves every picture a row names, its own or another's,
// by whatever spelling, and a copy still under way. An import takes away
// only the picture it replaces.
TEST_F(ThumbnailImportTest, PicturesLeftByAKilledImportGoWithTheNextOpen) {
  asset(QStringLiteral("a2"), QStringLiteral("Compass"), QStringLiteral("prop"));
  asset(QStringLiteral("a3"), QStringLiteral("Moved"), QStringLiteral("prop"));
  asset(QStringLiteral("a4"), QStringLiteral("Relative"), QStringLiteral("prop"));
  const QString kept = import(QStringLiteral("a2"), picture(QStringLiteral("compass.png")));
  writeTextFile(thumbnails() + QStringLiteral("/a1_17.png"), "copied, row never written");
  writeTextFile(thumbnails() + QStringLiteral("/a2_3.png"), "replaced, never deleted");
  writeTextFile(thumbnails() + QStringLiteral("/a3_5.png"), "named from the package's old place");
  writeTextFile(thumbnails() + QStringLiteral("/a4_6.png"), "named by a relative path");
  session->database().execute(
      QStringLiteral("UPDATE assets SET thumbnail_path = 'D:\\Old\\p\\assets\\asset_thumbnails\\a3_5.png' "
                     "WHERE id = 'a3'"));
  session->database().execute(
      QStringLiteral("UPDATE assets SET thumbnail_path = 'assets/asset_thumbnails/a4_6.png' WHERE id = 'a4'"));
  QDir().mkpath(thumbnails() + QStringLiteral("/nested"));
  pictureClock.advanceMicroseconds(1);
  const QString made = import(QStringLiteral("a1"), picture(QStringLiteral("lantern.png")));
  EXPECT_TRUE(QFile::exists(thumbnails() + QStringLiteral("/a1_17.png"))) << "not the import's to take";

  // An import whose copy is under way while the sweep runs keeps its copy.
  pictureClock.advanceMicroseconds(1);
  QCoro::Task<QString> underWay = importer().importFromFile(QStringLiteral("a2"), picture(QStringLiteral("new.png")));
  sweep();
  const QString replacing = blockingWait(std::move(underWay));
  QStringList expected{QFileInfo(made).fileName(), QFileInfo(replacing).fileName(), QStringLiteral("a3_5.png"),
                       QStringLiteral("a4_6.png")};
  expected.sort();
  EXPECT_EQ(thumbnailFiles(), expected);
  EXPECT_FALSE(QFile::exists(kept)) << "replaced by the import";
  EXPECT_TRUE(QDir(thumbnails() + QStringLiteral("/nested")).exists()) << "only files are swept";
}

// A package copied or synced from elsewhere may hold a link where the
// thumbnail folder should be: the import must neither copy into the link's
// target nor sweep the user's files there as unnamed pictures.
TEST_F(ThumbnailImportTest, AThumbnailFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  const QString outside = m_root.path() + QStringLiteral("/Documents");
  const QStringList kept{"holiday.jpg", "id_ed25519", "tax-return.pdf", "thesis.docx"};
  for (const QString& name : kept) writeTextFile(outside + QLatin1Char('/') + name, "the user's " + name.toUtf8());
  QDir().mkpath(package->assetsDirectory());
  ASSERT_TRUE(QFile::link(outside, thumbnails()));

  const QString failure = failureOf(QStringLiteral("a1"), picture(QStringLiteral("one.png")));
  EXPECT_TRUE(failure.startsWith(QStringLiteral("FileSystemException: Refused to follow a symbolic link"))) << failure.toStdString();
  EXPECT_EQ(QDir(outside).entryList(QDir::Files, QDir::Name), kept);
  for (const QString& name : kept) EXPECT_EQ(readTextFile(outside + QLatin1Char('/') + name), "the user's " + name.toUtf8());
  EXPECT_EQ(stored(QStringLiteral("a1")), QString()) << "row unchanged";

  // The sweep the project's open runs leaves them too.
  sweep();
  EXPECT_EQ(QDir(outside).entryList(QDir::Files, QDir::Name), kept);
}

TEST_F(ThumbnailImportTest, TwoImportsInOneMicrosecondKeepTheNewPicture) {
  const QString first = import(QStringLiteral("a1"), picture(QStringLiteral("one.png")));
  // The clock stands still: the second name is taken and moves on.
  const QString second = import(QStringLiteral("a1"), picture(QStringLiteral("two.png"), Qt::red));
  EXPECT_EQ(second, thumbnails() + QStringLiteral("/a1_1735689600000008.png"));
  EXPECT_TRUE(QFile::exists(second));
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_EQ(stored(QStringLiteral("a1")), second);
  EXPECT_EQ(shown(QStringLiteral("a1")), second);
}

TEST_F(ThumbnailImportTest, AFailedRowWriteRemovesTheCopyAndKeepsThePreviousPicture) {
  const QString first = import(QStringLiteral("a1"), picture(QStringLiteral("one.png")));
  session->database().execute(QStringLiteral(
      "CREATE TRIGGER refuse_thumbnail BEFORE UPDATE OF thumbnail_path ON assets "
      "BEGIN SELECT RAISE(ABORT, 'thumbnail refused'); END"));
  pictureClock.advanceMicroseconds(1);
  EXPECT_TRUE(failureOf(QStringLiteral("a1"), picture(QStringLiteral("two.png"))).contains("thumbnail refused"));
  EXPECT_EQ(thumbnailFiles(), QStringList{QFileInfo(first).fileName()});
  EXPECT_EQ(stored(QStringLiteral("a1")), first);
}

TEST_F(ThumbnailImportTest, AStoredPathOfAnotherPlaceShowsThePackagesOwnCopyWhenThereIsOne) {
  QDir().mkpath(thumbnails());
  writeTextFile(thumbnails() + QStringLiteral("/a1_5.png"), "own");
  const QString other = m_root.path() + QStringLiteral("/Other/Saga/assets/asset_thumbnails");
  QDir().mkpath(other);
  writeTextFile(other + QStringLiteral("/a1_5.png"), "theirs");
  writeTextFile(other + QStringLiteral("/a1_6.png"), "theirs only");
  writeTextFile(package->assetsDirectory() + QStringLiteral("/loose.png"), "own, elsewhere");
  const struct {
    const char* name;
    QString stored;
    std::optional<QString> shown;
  } cases[] = {
      {"moved package", other + "/a1_5.png", thumbnails() + "/a1_5.png"},
      {"written on Windows", "D:\\Saga\\assets\\asset_thumbnails\\a1_5.png", thumbnails() + "/a1_5.png"},
      {"only in the other package", other + "/a1_6.png", other + "/a1_6.png"},
      {"nowhere", "/nowhere/assets/asset_thumbnails/a1_7.png", std::nullopt},
      {"a name that is not a file", other + "/..", std::nullopt},
      // Relative paths are read inside the package, never from the working
      // folder of the program.
      {"relative inside the package", "assets/loose.png", package->assetsDirectory() + "/loose.png"},
      {"relative, leaving the package", "../Other/Saga/assets/asset_thumbnails/a1_6.png", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = 'a1'"),
                                {c.stored});
    EXPECT_EQ(shown(QStringLiteral("a1")), c.shown);
  }

  // Replacing a picture the row names in the old place deletes this
  // package's copy, never the other package's.
  session->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = 'a1'"),
                              {other + QStringLiteral("/a1_5.png")});
  import(QStringLiteral("a1"), picture(QStringLiteral("new.png")));
  EXPECT_FALSE(QFile::exists(thumbnails() + QStringLiteral("/a1_5.png")));
  EXPECT_EQ(readTextFile(other + QStringLiteral("/a1_5.png")), "theirs");
}

}  // namespace
}  // namespace zelk::testing
