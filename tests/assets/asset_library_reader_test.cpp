// The asset library's list read from an open project: which rows become
// searchable assets and where their tags come from.
#include "assets_fixture.h"
#include "features/assets/application/asset_library_reader.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/assets/domain/asset_search_query.h"

namespace zelk::testing {
namespace {

// Checks the library's list in two stages: the project's asset rows are read first, then
// loadSearchableAssets turns them into searchable assets and joins their tags, opening the
// database by its path. The helpers write rows straight into the session's tables, so each test
// sets up its data before it calls load(). Tags can lie in two places, links to shared tag rows or
// older plain texts, and the tests pin which of them wins. Both stages take a stop flag and work
// in slices, so order, slice seams, cancelling and failure are checked as well.
class AssetLibraryReaderTest : public AssetsProjectTest {
 protected:
  // The tag row is written with OR IGNORE, so one tag can be linked to several assets. A second
  // call with a known id adds only the link and leaves the stored name as it was.
  void tagLink(const QString& assetId, const QString& tagId, const QString& name) {
    session->database().execute(QStringLiteral("INSERT OR IGNORE INTO tags (id, project_id, name) VALUES (?, ?, ?)"),
                                {tagId, projectId(), name});
    session->database().execute(QStringLiteral("INSERT INTO asset_tag_links (asset_id, tag_id) VALUES (?, ?)"),
                                {assetId, tagId});
  }
  void legacyTag(const QString& assetId, const QString& tag) {
    session->database().execute(QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES (?, ?)"),
                                {assetId, tag});
  }
  // The rows are handed on as a shared constant vector. The flag here is never raised, so the
  // optional result is dereferenced unchecked; a raised flag would leave it empty.
  SearchableAssetList load() {
    auto rows = std::make_shared<const std::vector<db::Asset>>(blockingWait(container->future(projectAssetsProvider)));
    return *blockingWait(loadSearchableAssets(session->database().path(), std::move(rows), async::StopFlag()));
  }
  static QStringList names(const SearchableAssetList& assets) {
    QStringList out;
    for (const SearchableAssetRef& asset : assets) out << asset->name;
    return out;
  }
};

// Five rows go in and three come out: Braid falls away for its kind, hair_variant, and Elsewhere
// for belonging to another project.
TEST_F(AssetLibraryReaderTest, TagsComeFromLinksElseFromTheOlderTextsAndUnknownKindsAreLeftOut) {
  asset(QStringLiteral("a1"), QStringLiteral("Plate"), QStringLiteral("armor"));
  asset(QStringLiteral("a2"), QStringLiteral("Helm"), QStringLiteral("armor"));
  asset(QStringLiteral("a3"), QStringLiteral("Braid"), QStringLiteral("hair_variant"));
  asset(QStringLiteral("a4"), QStringLiteral("Cloak"), QStringLiteral("wardrobe"));
  asset(QStringLiteral("x1"), QStringLiteral("Elsewhere"), QStringLiteral("prop"), QStringLiteral("other-project"));
  tagLink(QStringLiteral("a1"), QStringLiteral("t1"), QStringLiteral("Hero"));
  tagLink(QStringLiteral("a1"), QStringLiteral("t2"), QStringLiteral("Steel"));
  // Written in capitals on purpose: the search for tag:hero further down must find it whatever its
  // case.
  legacyTag(QStringLiteral("a2"), QStringLiteral("HERO"));
  // An asset with links shows them, not its older texts.
  tagLink(QStringLiteral("a4"), QStringLiteral("t3"), QStringLiteral("Travel"));
  // If older texts were merged with links, this one would bring Cloak into the tag:hero result and
  // break that check.
  legacyTag(QStringLiteral("a4"), QStringLiteral("hero"));

  const SearchableAssetList assets = load();
  EXPECT_EQ(names(assets), (QStringList{QStringLiteral("Plate"), QStringLiteral("Helm"), QStringLiteral("Cloak")}));
  // Sorted on a copy because this test is about which tags arrive; their order has a test of its
  // own.
  QStringList plateTags = assets.front()->tags;
  plateTags.sort();
  EXPECT_EQ(plateTags, (QStringList{QStringLiteral("Hero"), QStringLiteral("Steel")}));
  EXPECT_EQ(assets.back()->tags, QStringList{QStringLiteral("Travel")});

  // Plate matches through its linked tag Hero and Helm through its older text HERO, so both
  // sources feed the same search.
  EXPECT_EQ(names(filterAssets(assets, QStringLiteral("tag:hero"), std::nullopt, false)),
            (QStringList{QStringLiteral("Plate"), QStringLiteral("Helm")}));
  // A word without the tag: prefix searches tags too: Cloak is found by Travel, which is not in
  // its name.
  EXPECT_EQ(names(filterAssets(assets, QStringLiteral("travel"), std::nullopt, false)),
            QStringList{QStringLiteral("Cloak")});
}

TEST_F(AssetLibraryReaderTest, RowsAreReadAcrossSlicesInTableOrderAndAReadNoLongerWantedGivesNone) {
  // Two full slices and five rows more, so the read has to cross two seams and end on a slice that
  // is only partly filled.
  const int count = assetlibrary::kSliceRows * 2 + 5;
  session->database().transaction([&] {
    for (int i = 0; i < count; ++i) {
      asset(QStringLiteral("n%1").arg(i), QStringLiteral("Item %1").arg(i), QStringLiteral("prop"));
    }
  });
  // The tag goes to the very last row, in the partly filled slice, so tags must reach assets
  // beyond the first slices.
  tagLink(QStringLiteral("n%1").arg(count - 1), QStringLiteral("t9"), QStringLiteral("Last"));
  const SearchableAssetList assets = load();
  ASSERT_EQ(static_cast<int>(assets.size()), count);
  // This index is the first row of the second slice. A row lost or read twice at the seam would
  // shift the name found here.
  EXPECT_EQ(assets[assetlibrary::kSliceRows]->name, QStringLiteral("Item %1").arg(assetlibrary::kSliceRows));
  EXPECT_EQ(assets.back()->tags, QStringList{QStringLiteral("Last")});

  // Raised before either call begins. Both must then answer with no value, which a caller can tell
  // from an empty list, the answer for a project without assets.
  const async::StopFlag stopped;
  stopped.raise();
  EXPECT_FALSE(blockingWait(readProjectAssetRows(session->database().path(), projectId(), stopped)).has_value());
  // These rows are read without the raised flag, so the second stage gets a complete input and
  // gives up only because of its own flag.
  auto rows = std::make_shared<const std::vector<db::Asset>>(blockingWait(container->future(projectAssetsProvider)));
  EXPECT_FALSE(blockingWait(loadSearchableAssets(session->database().path(), rows, stopped)).has_value());
}

TEST_F(AssetLibraryReaderTest, TagsReadInSlicesStayWithTheirAssetInTagOrder) {
  // More links and more older texts than one slice holds: an asset's links
  // and texts run on from one slice into the next.
  const int many = assetlibrary::kSliceRows + 2;
  asset(QStringLiteral("a1"), QStringLiteral("Plate"), QStringLiteral("armor"));
  asset(QStringLiteral("a2"), QStringLiteral("Helm"), QStringLiteral("armor"));
  asset(QStringLiteral("a3"), QStringLiteral("Cloak"), QStringLiteral("wardrobe"));
  QStringList linked;
  QStringList older;
  session->database().transaction([&] {
    // Written in reverse: the links are shown in the order of their tag ids.
    for (int i = many - 1; i >= 0; --i) {
      // The number is padded to five digits because tag ids are compared as text: t00002 comes
      // before t00010, whereas t10 would come before t2.
      tagLink(QStringLiteral("a1"), QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0')),
              QStringLiteral("Tag %1").arg(i));
    }
    for (int i = 0; i < many; ++i) {
      // Filled in rising order while the links were inserted in falling order, so a read that
      // merely follows insertion cannot match this list.
      linked << QStringLiteral("Tag %1").arg(i);
      older << QStringLiteral("Old %1").arg(i);
      // These texts get no tag id to sort by; they are expected in the order in which they are
      // written here.
      legacyTag(QStringLiteral("a3"), older.back());
    }
  });
  // A link to a tag that is gone still hides the asset's older texts.
  session->database().execute(QStringLiteral("INSERT INTO asset_tag_links (asset_id, tag_id) VALUES ('a2', 'gone')"));
  legacyTag(QStringLiteral("a2"), QStringLiteral("Hidden"));

  const SearchableAssetList assets = load();
  ASSERT_EQ(names(assets), (QStringList{QStringLiteral("Plate"), QStringLiteral("Helm"), QStringLiteral("Cloak")}));
  EXPECT_EQ(assets[0]->tags, linked);
  // The folded tags run parallel to the tags: the first is Tag 0 in lower case.
  EXPECT_EQ(assets[0]->foldedTags.front(), QStringLiteral("tag 0"));
  // Neither the missing tag nor the text Hidden may appear, so the list is empty.
  EXPECT_EQ(assets[1]->tags, QStringList());
  EXPECT_EQ(assets[2]->tags, older);
}

TEST_F(AssetLibraryReaderTest, AMissingDatabaseFileIsAnErrorAndIsNotMade) {
  // A worker's read of a project moved away meanwhile must not leave an
  // empty database where the file was.
  const QString missing = root() + QStringLiteral("/moved/project.db");
  // The project id is a valid one; only the path is wrong, so the error can come from nothing but
  // the file.
  const auto error = thrownBy<StateError>(
      [&] { blockingWait(readProjectAssetRows(missing, projectId(), async::StopFlag())); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->message().contains(missing)) << error->message().toStdString();
  // SQLite creates a missing file on an ordinary open, so the error alone would not show that the
  // disk was left as it was.
  EXPECT_FALSE(QFileInfo::exists(missing));

  // The tags are read beside the mapping of the rows: their failure is the
  // load's, not lost on the way.
  asset(QStringLiteral("a1"), QStringLiteral("Plate"), QStringLiteral("armor"));
  // The rows come from the open project and are good, which leaves the tag read as the only step
  // that touches the missing path.
  auto rows = std::make_shared<const std::vector<db::Asset>>(blockingWait(container->future(projectAssetsProvider)));
  const auto tagsError =
      thrownBy<StateError>([&] { blockingWait(loadSearchableAssets(missing, rows, async::StopFlag())); });
  ASSERT_TRUE(tagsError.has_value());
  EXPECT_TRUE(tagsError->message().contains(missing)) << tagsError->message().toStdString();
  EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
}  // namespace zelk::testing
